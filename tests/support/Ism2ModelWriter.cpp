/*
 * Builds small model and animation files in memory from plain test descriptions, and supplies
 * ready-made descriptions: a square, a box, a skinned strip and a bend for it. Each writer makes
 * one builder and one string list, turns the description into chunks from the leaves upward, and
 * files the finished chunks under numbered sections. Children come first because a parent chunk
 * takes their ids. Parts of a model find each other by key (geometry, skin, shape, material) and
 * names by their index in the string list, so the string section is written after everything that
 * may add a name.
 */
#include "Ism2ModelWriter.h"

#include "Ism2Writer.h"

namespace testsupport {

namespace {

using Id = Ism2Builder::Id;
using Word = Ism2Builder::Word;

// The keys tie the parts together: a static mesh node names the geometry key directly, while a
// skinned one names the skin key and the skin part then names the geometry key. The strides must
// equal the bytes geometry() writes per vertex: 12 + 16 + 16 + 4 = 48, and 16 + 4 = 20 for the
// skin data.
constexpr std::uint32_t kGeometryKey = 100;
constexpr std::uint32_t kSkinKey = 500;
constexpr std::uint32_t kStaticStride = 48;
constexpr std::uint32_t kSkinStride = 20;

// Strings of the model: "" first, then every name in order of first use.
struct Strings {
    std::vector<std::string> texts{""};
    std::uint32_t index(const std::string& text)
    {
        // Starts at 1, so an empty name does not match the leading "" but gets an entry of its own
        // when first used. A known name returns its old index, which keeps indices already written
        // into chunks valid.
        for (std::size_t i = 1; i < texts.size(); ++i)
            if (texts[i] == text)
                return static_cast<std::uint32_t>(i);
        texts.push_back(text);
        return static_cast<std::uint32_t>(texts.size() - 1);
    }
};

// {usage, components, data type, stride, offset in the vertex, data}
Id attribute(Ism2Builder& b, std::uint32_t usage, std::uint32_t components, std::uint32_t type, std::uint32_t stride,
             std::uint32_t offset, Id data)
{
    return b.chunk({usage, components, type, stride, offset, Word::ref(data)});
}

// Writes interleaved vertex data, then one chunk per shape with its 16-bit indices. The attributes
// of a vertex block all refer to the same blob and differ only in their offset.
Id geometry(Ism2Builder& b, const Ism2TestModel& m)
{
    const auto count = static_cast<std::uint32_t>(m.vertices.size());
    Id data = b.blob();
    for (const Ism2TestVertex& v : m.vertices) {
        b.floats(data, {v.position[0], v.position[1], v.position[2]});
        // The texture coordinates have no attribute of their own: u travels as the fourth
        // component of the normal and v as the fourth of the tangent. That is why both are
        // declared with four components, at offsets 12 and 28.
        b.floats(data, {v.normal[0], v.normal[1], v.normal[2], v.uv[0]});
        b.floats(data, {v.tangent[0], v.tangent[1], v.tangent[2], v.uv[1]});
        b.bytes(data, {v.colour[0], v.colour[1], v.colour[2], v.colour[3]});
    }
    std::vector<Id> children;
    // The third word is the number of attributes that follow. Type 12 goes with the float data and
    // type 3 with the byte data. The offsets 0, 12, 28 and 44 follow the write order above, so a
    // change there has to be repeated here.
    children.push_back(b.chunk({89, 0, 4, 1, count, kStaticStride, Word::pair(0, 0)},
                               {attribute(b, 0, 3, 12, kStaticStride, 0, data),
                                attribute(b, 2, 4, 12, kStaticStride, 12, data),
                                attribute(b, 14, 4, 12, kStaticStride, 28, data),
                                attribute(b, 3, 4, 3, kStaticStride, 44, data)}));
    if (m.skinned) {
        Id skin = b.blob();
        for (const Ism2TestVertex& v : m.vertices) {
            b.floats(skin, {v.weights[0], v.weights[1], v.weights[2], v.weights[3]});
            b.bytes(skin, {v.joints[0], v.joints[1], v.joints[2], v.joints[3]});
        }
        children.push_back(b.chunk({89, 0, 2, 3, count, kSkinStride, Word::pair(0, 0)},
                                   {attribute(b, 1, 4, 12, kSkinStride, 0, skin),
                                    attribute(b, 7, 4, 3, kSkinStride, 16, skin)}));
    }
    // Taken before the shapes are appended, so it counts the vertex blocks alone: 1 for a static
    // model, 2 for a skinned one. The parent chunk states this number and the shape count
    // separately, which requires the vertex blocks to stay in front.
    const auto blocks = static_cast<std::uint32_t>(children.size());
    for (const Ism2TestShape& s : m.shapes) {
        Id indices = b.chunk({69, 0, static_cast<std::uint32_t>(s.indices.size()), 5, 16});
        b.align(indices, 16);
        b.halves(indices, s.indices);
        children.push_back(b.chunk({70, 0, 1, s.key, 0, 0, 0}, {indices}));
    }
    return b.chunk({10, 0, static_cast<std::uint32_t>(children.size()), kGeometryKey, 0, 0, blocks,
                    static_cast<std::uint32_t>(m.shapes.size())},
                   children, 32);
}

// The values go into a blob of their own, and the chunk states their kind and how many words there
// are.
Id parameter(Ism2Builder& b, std::uint32_t kind, const std::vector<std::uint32_t>& words)
{
    Id values = b.blob();
    b.words(values, words);
    return b.chunk({107, 0, 1, kind, static_cast<std::uint32_t>(words.size()), 0}, {values});
}

// Writes two parallel lists, one material and one effect chunk per entry. They are linked by the
// effect key, which is the material key plus 1000: material 200 names effect 1200. Material keys
// must therefore be distinct for the links to be unambiguous.
void materials(Ism2Builder& b, const Ism2TestModel& m, Strings& strings)
{
    std::vector<Id> materialIds, effectIds;
    for (const Ism2TestMaterial& mat : m.materials) {
        std::vector<Id> parameters;
        for (const Ism2TestParameter& p : mat.parameters) {
            std::vector<std::uint32_t> words = p.words;
            // Raw words win over floats; the floats are used, as their bit patterns, only when no
            // words are given.
            if (words.empty())
                for (float f : p.floats)
                    words.push_back(Word::f32(f).value);
            parameters.push_back(parameter(b, p.kind, words));
        }
        Id group = b.chunk({106, 0, static_cast<std::uint32_t>(parameters.size()), 0, 0}, parameters);
        Id set = b.chunk({108, 0, 1}, {group});
        materialIds.push_back(b.chunk({13, 0, 1, mat.key, 0, mat.key + 1000, 0}, {set}));

        std::vector<Id> records;
        // A negative texture id means untextured: the effect is still written, but its block has
        // no records.
        if (mat.textureId >= 0) {
            Id texture = parameter(b, 21, {static_cast<std::uint32_t>(mat.textureId)});
            records.push_back(b.chunk({strings.index("AlbedoTexture1"), 0, Word::ref(texture), 0}));
        }
        Id block = b.chunk({17, 0, static_cast<std::uint32_t>(records.size()), 2, 0, 0, 0, 0}, records);
        Id pass = b.chunk({57, 0, 1, 0}, {block});
        effectIds.push_back(b.chunk({99, 0, 1, mat.key + 1000, 2, 0, 0, 0, 0, 0, 0}, {pass}));
    }
    b.section(97, b.chunk({97, 0, static_cast<std::uint32_t>(materialIds.size())}, materialIds));
    b.section(98, b.chunk({98, 0, static_cast<std::uint32_t>(effectIds.size())}, effectIds));
}

// Records come in the order translation, rotations about x, y and z, scale. A zero rotation is
// left out, so a node without rotation has two records, and one turned by 90 about y has three,
// the middle one being chunk 94 with axis (0, 1, 0) and angle 90.
Id transformGroup(Ism2Builder& b, const Ism2TestNode& n)
{
    std::vector<Id> records;
    records.push_back(b.chunk({20, 0, Word::f32(n.translation[0]), Word::f32(n.translation[1]), Word::f32(n.translation[2])}));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        if (n.rotation[axis] == 0)
            continue;
        records.push_back(b.chunk({93 + axis, 0, Word::f32(axis == 0), Word::f32(axis == 1), Word::f32(axis == 2),
                                   Word::f32(n.rotation[axis])}));
    }
    records.push_back(b.chunk({21, 0, Word::f32(n.scale[0]), Word::f32(n.scale[1]), Word::f32(n.scale[2])}));
    return b.chunk({91, 0, static_cast<std::uint32_t>(records.size())}, records);
}

// Wraps the inverse bind matrices, 16 floats each, in a single skin part that names the geometry.
// With no matrices the part is still written, with a child count of 0.
Id skin(Ism2Builder& b, const Ism2TestModel& m)
{
    const auto count = static_cast<std::uint32_t>(m.inverseBind.size());
    Id matrices = b.chunk({0, 0, count, 0, 12, 16, 16, Word::raw(0)});
    b.align(matrices, 16);
    for (const auto& matrix : m.inverseBind)
        b.floats(matrices, std::vector<float>(matrix.begin(), matrix.end()));
    std::vector<Word> part = {48, 0, count > 0 ? 1u : 0u, kGeometryKey, 0};
    // The five words set above are filled up with zeros to 21, which is the 84 bytes passed as the
    // size below.
    part.resize(21, Word(0));
    Id skinPart = count > 0 ? b.chunk(part, {matrices}, 84) : b.chunk(part, {}, 84);
    return b.chunk({49, 0, 1, kSkinKey, 0}, {skinPart});
}

} // namespace

// Expects each parent to be negative or a valid index into the nodes. The mesh is attached by
// name, so a meshNode that matches no node yields a file whose geometry no node uses.
std::vector<std::uint8_t> writeIsm2Model(const Ism2TestModel& m, bool bigEndian)
{
    Ism2Builder b(bigEndian);
    Strings strings;
    // Registering the names up front fixes their indices whatever order the chunks are built in.
    // For a square with one texture "a" the list is "" 0, "root" 1, "a" 2, "AlbedoTexture1" 3.
    for (const Ism2TestNode& n : m.nodes)
        strings.index(n.name);
    for (const Ism2TestTexture& t : m.textures)
        strings.index(t.name);
    strings.index("AlbedoTexture1");

    if (!m.textures.empty()) {
        std::vector<Id> entries;
        for (const Ism2TestTexture& t : m.textures)
            entries.push_back(b.chunk({45, t.id, 0, 0, strings.index(t.name), 0, 0, 0}));
        b.section(46, b.chunk({46, 0, static_cast<std::uint32_t>(entries.size())}, entries));
    }
    materials(b, m, strings);

    // All ids are reserved before any node is defined, so a node can refer to its parent even when
    // the parent stands later in the list.
    std::vector<Id> nodes(m.nodes.size());
    for (Id& id : nodes)
        id = b.reserve();
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const Ism2TestNode& n = m.nodes[i];
        // The transform group is always the first child; the attachment count below is the number
        // of children minus this one, so 1 for the mesh node and 0 for the others.
        std::vector<Id> children = {transformGroup(b, n)};
        if (n.name == m.meshNode) {
            std::vector<Id> bindings;
            // A binding pairs a shape key with a material key, so both must match keys used in the
            // shapes and the materials.
            for (const Ism2TestShape& s : m.shapes)
                bindings.push_back(b.chunk({75, 0, 0, s.key, s.materialKey, 0}, {}, 24));
            children.push_back(m.skinned ? b.chunk({76, 0, static_cast<std::uint32_t>(bindings.size()), kSkinKey, 0, 0}, bindings)
                                         : b.chunk({77, 0, static_cast<std::uint32_t>(bindings.size()), kGeometryKey, 0}, bindings));
        }
        const Word parent = n.parent >= 0 ? Word::ref(nodes[static_cast<std::size_t>(n.parent)]) : Word(0);
        // type, 1, children, name, 4-6, parent, list flag, groups, attachments,
        // matrix, animation refs, node index, 14-15
        b.define(nodes[i],
                 {n.joint ? 5u : 4u, 0, static_cast<std::uint32_t>(children.size()), strings.index(n.name), 0, 0, 0,
                  parent, 0, 1, static_cast<std::uint32_t>(children.size() - 1),
                  static_cast<std::uint32_t>(n.matrixIndex), 0, static_cast<std::uint32_t>(i), 0, 0},
                 children);
    }
    b.section(3, b.chunk({3, 0, static_cast<std::uint32_t>(nodes.size()), 0, 0}, nodes));
    b.section(11, b.chunk({11, 0, 1}, {geometry(b, m)}));
    if (m.skinned)
        b.section(50, b.chunk({50, 0, 1, 0, 0}, {skin(b, m)}));
    // Comes after the last call of index(), since the table is made from the texts gathered so
    // far.
    b.section(33, stringTable(b, strings.texts));
    return b.build();
}

// Each group becomes one chunk naming its target through the string list and holding its
// envelopes. Target names are added as the groups are built, so the string table has to follow
// them.
std::vector<std::uint8_t> writeIsm2Animation(const Ism2TestAnimation& a, bool bigEndian)
{
    Ism2Builder b(bigEndian);
    Strings strings;
    std::vector<Id> groups;
    for (const Ism2TestGroup& g : a.groups) {
        std::vector<Id> envelopes;
        for (const Ism2TestEnvelope& e : g.envelopes) {
            // A key is one leading number and four more per channel, so one channel gives 5
            // components and two give 9.
            const std::uint32_t components = 1 + 4 * e.channels;
            Id env = b.chunk({15, 0, 1, 0, 0, 0, e.interpolation, Word::raw(0), 0, 0, 0, e.channels, e.targetKind,
                              Word::raw(0), Word::raw(0), Word::raw(0)});
            b.words(env, {0, 0, static_cast<std::uint32_t>(e.keys.size()), 0, 18, components, 0});
            b.words(env, {0});
            std::vector<std::uint16_t> halves;
            // Keys are flattened one after another as half floats. A key shorter than the
            // component count is filled with zeros and a longer one is cut, so the data has
            // exactly keys times components entries.
            for (const std::vector<float>& key : e.keys)
                for (std::uint32_t c = 0; c < components; ++c)
                    halves.push_back(halfOf(c < key.size() ? key[c] : 0.0f));
            b.halves(env, halves);
            envelopes.push_back(env);
        }
        groups.push_back(b.chunk({80, 0, static_cast<std::uint32_t>(envelopes.size()), strings.index(g.target), 0,
                                  Word::raw(0), Word::raw(0), Word::raw(0)},
                                 envelopes));
    }
    b.section(52, b.chunk({52, 0, static_cast<std::uint32_t>(groups.size()), 0, Word::f32(a.start), Word::f32(a.end),
                           Word::f32(a.step), Word::raw(0)},
                          groups));
    b.section(33, stringTable(b, strings.texts));
    return b.build();
}

// One shape and one material (key 200) on a single root node. The material uses texture id 1, the
// id given to the first name; further names only enter the texture list. Without names the
// material is untextured.
Ism2TestModel texturedSquare(float half, const std::vector<std::string>& textures)
{
    Ism2TestModel m;
    m.vertices = squareVertices(half);
    m.shapes = {{1, 200, squareIndices()}};
    m.materials = {{200, textures.empty() ? -1 : 1, {}}};
    for (std::size_t i = 0; i < textures.size(); ++i)
        m.textures.push_back({static_cast<std::uint32_t>(i + 1), textures[i]});
    m.nodes = {{"root", -1, 0}};
    m.meshNode = "root";
    return m;
}

// Reuses the square's material, textures and node, and replaces its vertices and indices with
// those of the faces. Each face has four vertices of its own, because neighbouring faces need
// different normals at a shared corner.
Ism2TestModel texturedBox(float halfX, float halfZ, float bottom, float top, const std::vector<std::string>& textures)
{
    Ism2TestModel m = texturedSquare(0.5f, textures);
    const std::vector<Ism2TestVertex> square = m.vertices;
    m.vertices.clear();
    m.shapes[0].indices.clear();
    // Each face maps the square's (x, y) in -0.5..0.5 to a point of the box.
    struct Face {
        // A plain function pointer accepts only lambdas without captures, so the box is handed
        // over as an argument.
        std::array<float, 3> (*place)(float x, float y, const std::array<float, 4>& box);
        std::array<float, 3> normal;
    };
    // box: halfX, halfZ, bottom, top.
    static const Face kFaces[] = {
        {[](float x, float y, const std::array<float, 4>& b) { return std::array<float, 3>{2 * x * b[0], b[3], -2 * y * b[1]}; },
         {0, 1, 0}},
        {[](float x, float y, const std::array<float, 4>& b) {
             // Doubling x turns -0.5..0.5 into -halfX..halfX, and y + 0.5 runs from 0 to 1 between
             // bottom and top. With halfX 2, halfZ 1, bottom 0 and top 3, the corner (-0.5, 0.5)
             // lands at (-2, 3, 1). The minus signs in other faces keep their triangles
             // counter-clockwise seen from outside.
             return std::array<float, 3>{2 * x * b[0], b[2] + (y + 0.5f) * (b[3] - b[2]), b[1]};
         },
         {0, 0, 1}},
        {[](float x, float y, const std::array<float, 4>& b) {
             return std::array<float, 3>{-2 * x * b[0], b[2] + (y + 0.5f) * (b[3] - b[2]), -b[1]};
         },
         {0, 0, -1}},
        {[](float x, float y, const std::array<float, 4>& b) {
             return std::array<float, 3>{b[0], b[2] + (y + 0.5f) * (b[3] - b[2]), -2 * x * b[1]};
         },
         {1, 0, 0}},
        {[](float x, float y, const std::array<float, 4>& b) {
             return std::array<float, 3>{-b[0], b[2] + (y + 0.5f) * (b[3] - b[2]), 2 * x * b[1]};
         },
         {-1, 0, 0}},
        {[](float x, float y, const std::array<float, 4>& b) { return std::array<float, 3>{2 * x * b[0], b[2], 2 * y * b[1]}; },
         {0, -1, 0}},
    };
    const std::array<float, 4> box{halfX, halfZ, bottom, top};
    // The underside is written only for a box raised above zero. It must stay last in the table,
    // as it is dropped by shortening the loop.
    const std::size_t faces = bottom > 0 ? 6 : 5;
    for (std::size_t f = 0; f < faces; ++f) {
        // Taken before the face's vertices are added, so its indices start at the right place: the
        // third face starts at 8 and gets 8, 11, 10, 8, 10, 9.
        const auto first = static_cast<std::uint16_t>(m.vertices.size());
        for (Ism2TestVertex v : square) {
            v.position = kFaces[f].place(v.position[0], v.position[1], box);
            v.normal = kFaces[f].normal;
            m.vertices.push_back(v);
        }
        for (std::uint16_t index : squareIndices(first))
            m.shapes[0].indices.push_back(index);
    }
    return m;
}

std::vector<Ism2TestVertex> squareVertices(float half)
{
    std::vector<Ism2TestVertex> vertices(4);
    // Corners run clockwise from the top left as x, y, u, v, with v growing downwards.
    // squareIndices() relies on this order.
    const float corners[4][4] = {{-half, half, 0, 0}, {half, half, 1, 0}, {half, -half, 1, 1}, {-half, -half, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        vertices[static_cast<std::size_t>(i)].position = {corners[i][0], corners[i][1], 0};
        vertices[static_cast<std::size_t>(i)].uv = {corners[i][2], corners[i][3]};
    }
    return vertices;
}

// Splits the square along the diagonal from the first to the third corner. Both triangles are
// counter-clockwise seen from +z.
std::vector<std::uint16_t> squareIndices(std::uint16_t first)
{
    return {first, static_cast<std::uint16_t>(first + 3), static_cast<std::uint16_t>(first + 2), first,
            static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 1)};
}

Ism2TestModel skinnedStrip()
{
    Ism2TestModel m;
    m.skinned = true;
    const float rows[3] = {1, 0, -1};
    for (int r = 0; r < 3; ++r)
        for (float x : {-0.5f, 0.5f}) {
            Ism2TestVertex v;
            v.position = {x, rows[r], 0};
            v.uv = {x + 0.5f, r * 0.5f};
            // The top row follows joint 2 and the two lower rows joint 1, the numbers "lower" and
            // "upper" carry as their matrix index. Turning "lower" thus moves the top row alone.
            v.joints = {static_cast<std::uint8_t>(r == 0 ? 2 : 1), 0, 0, 0};
            v.normal = {0, 0, 1};
            m.vertices.push_back(v);
        }
    // Rows 0 1 / 2 3 / 4 5, left to right.
    m.shapes = {{1, 200, {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}}};
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> up = identity;
    // Element 13 is the y translation. "upper" rests at y = -1, so its inverse moves up by 1;
    // "lower" sits 1 above it, back at the origin, and needs the identity.
    up[13] = 1;
    m.nodes = {{"root", -1, 0}, {"upper", 0, 1, true, {0, -1, 0}}, {"lower", 1, 2, true, {0, 1, 0}}, {"mesh", -1, -1}};
    m.meshNode = "mesh";
    m.inverseBind = {identity, up, identity};
    return m;
}

// The target is matched by name to the "lower" joint of skinnedStrip(). Its two keys, at 0 and 30,
// hold five numbers each, as one channel needs.
Ism2TestAnimation bendLower()
{
    Ism2TestAnimation a;
    a.groups = {{"lower", {{1, 4, 1, {{0, 0, 90, 0, 0}, {30, 90, 90, 0, 0}}}}}};
    return a;
}

} // namespace testsupport
