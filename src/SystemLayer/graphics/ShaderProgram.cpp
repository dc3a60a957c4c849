// Shader programs, parameters and the shader container.
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Win32Shader.h"

namespace {

// One hook serves the compiles of all programs, and it has to be installed before the first of
// them.
ShaderSourceHook shaderSourceHook = nullptr;

// The compiler's information log goes to the diagnostic output only.
void reportInfoLog(GLint length, void (*fetch)(GLuint, GLsizei, GLsizei*, GLchar*), GLuint object)
{
    // GL counts the terminating NUL in this length, so 1 is an empty log and 0 means there is
    // none. A message of 20 characters reports 21, which is also the buffer size needed below.
    if (length <= 1)
        return;
    std::string log(static_cast<std::size_t>(length), '\0');
    fetch(object, length, nullptr, log.data());
    diagPrint("InfoLog:\n%s\n\n", log.c_str());
}

} // namespace

ShaderSourceHook gfxSetShaderSourceHook(ShaderSourceHook hook)
{
    ShaderSourceHook previous = shaderSourceHook;
    shaderSourceHook = hook;
    return previous;
}

ShaderSourceHook gfxGetShaderSourceHook()
{
    return shaderSourceHook;
}

// ---- programs -------------------------------------------------------------------

bool IWin32ShaderProgram::compile(const char* name, const std::uint32_t* sourceId)
{
    GLenum type = 0;
    // Any other kind is turned away before a GL object exists, so this exit has nothing to clean
    // up.
    if (kind_ == kShaderKindVertex)
        type = GL_VERTEX_SHADER;
    else if (kind_ == kShaderKindFragment)
        type = GL_FRAGMENT_SHADER;
    else
        return false;
    GLuint shader = glCreateShader(type);
    if (shader == 0)
        return false;

    // The hook's bytes are copied further down and not given back, so they have to stay readable
    // only until that copy is made.
    const void* data = nullptr;
    std::uint32_t size = 0;
    // The order matters: the id and the hook are tested before the call that uses them. Only the
    // low half of the id is passed on, so 0x00020011 asks for resource 0x11. A hook that reports
    // success but gives no data or no bytes also counts as a failure.
    if (sourceId == nullptr || shaderSourceHook == nullptr || shaderSourceHook(*sourceId & 0xffff, &data, &size) < 0 ||
        data == nullptr || size == 0) {
        glDeleteShader(shader);
        return false;
    }

    // The resource text is not NUL-terminated: compile a terminated copy.
    const std::string source(static_cast<const char*>(data), size);
    // The version line has to come first, because GLSL allows only comments and white space before
    // #version. The prelude precedes the resource text so that its declarations are known there.
    const char* strings[3] = {
        shaderVersionLine(),
        kind_ == kShaderKindVertex ? shaderVertexPrelude() : shaderFragmentPrelude(),
        source.c_str(),
    };
    // With null lengths, GL reads each string up to its NUL. It copies the text during the call,
    // so the local strings may go out of scope afterwards.
    glShaderSource(shader, 3, strings, nullptr);
    glCompileShader(shader);

    // Starts as GL_FALSE so that a query which writes nothing is taken as a failed compile.
    GLint status = GL_FALSE;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // Printed before the status is tested, so warnings from a successful compile show up too.
    reportInfoLog(logLength, glGetShaderInfoLog, shader);
    if (status != GL_TRUE) {
        glDeleteShader(shader);
        return false;
    }
    // The old shader is replaced only now, after the new one has compiled; a failed recompile
    // leaves the old shader, name and count in place.
    if (shader_ != 0)
        glDeleteShader(shader_);
    shader_ = shader;
    std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
    // The count starts again at zero and the container adds the first reference after this.
    // Compiling an object that is already referenced would lose its count, so compile comes before
    // the first addRef.
    referenceCount_ = 0;
    return true;
}

bool IWin32ShaderProgram::release()
{
    // GL only marks a shader for deletion while it is attached to a program object, so linked sets
    // that still use it keep working.
    if (shader_ != 0)
        glDeleteShader(shader_);
    shader_ = 0;
    return true;
}

CShaderParameter* IWin32ShaderProgram::findAttribute(std::int32_t kind, const char*)
{
    return attributes_.find([kind](CShaderParameter* p) { return p->kind() == kind; });
}

CShaderParameter* IWin32ShaderProgram::findUniform(std::int32_t kind, const char*)
{
    return uniforms_.find([kind](CShaderParameter* p) { return p->kind() == kind; });
}

namespace {

// Allocates the native object and its handle as a pair, or neither. If the first allocation fails,
// deviceDelete is handed null and has to accept it. The birth is reported once for the pair,
// matching the single report in destroyShaderObject.
template <class Native>
CShaderProgram* createProgramObject(const char* nativeLabel, const char* globalLabel)
{
    auto* native = deviceNew<Native>(nativeLabel);
    CShaderProgram* wrapper = native != nullptr ? deviceNew<CShaderProgram>(globalLabel, native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    deviceObjectBorn(DeviceObjectKind::ShaderProgram);
    return wrapper;
}

} // namespace

CShaderProgram* createVertexProgramObject()
{
    return createProgramObject<IWin32VertexProgram>("VertexShaderNativeInstance", "VertexShaderGlobalInstance");
}

CShaderProgram* createFragmentProgramObject()
{
    return createProgramObject<IWin32FragmentProgram>("FragmentShaderNativeInstance", "FragmentShaderGlobalInstance");
}

void destroyShaderObject(CShaderProgram** program)
{
    if (program == nullptr || *program == nullptr)
        return;
    // Read before the handle is deleted, since the handle is what leads to the native object.
    auto* native = static_cast<IWin32ShaderProgram*>((*program)->native());
    deviceDelete(*program);
    *program = nullptr;
    deviceDelete(native);
    deviceObjectDied(DeviceObjectKind::ShaderProgram);
}

// ---- parameters --------------------------------------------------------------------

CShaderParameter* createShaderParameter(const ShaderSemantic* semantic, std::uint32_t program, std::uint32_t type,
                                        std::int32_t location, std::int32_t arraySize, std::int32_t samplerUnit)
{
    auto* native = deviceNew<IWin32ShaderParameter>("ShaderParameterNativeInstance _ ");
    CShaderParameter* wrapper = native != nullptr
                                    ? deviceNew<CShaderParameter>("ShaderParameterGlobalInstance", native,
                                                                  semantic != nullptr ? semantic : shaderFindSemantic(nullptr))
                                    : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    native->program = program;
    native->type = type;
    native->location = location;
    native->arraySize = arraySize;
    native->samplerUnit = samplerUnit;
    deviceObjectBorn(DeviceObjectKind::ShaderParameter);
    return wrapper;
}

void destroyShaderParameter(CShaderParameter** parameter)
{
    if (parameter == nullptr || *parameter == nullptr)
        return;
    auto* native = static_cast<IWin32ShaderParameter*>((*parameter)->native());
    deviceDelete(*parameter);
    *parameter = nullptr;
    deviceDelete(native);
    deviceObjectDied(DeviceObjectKind::ShaderParameter);
}

// ---- container -----------------------------------------------------------------------

namespace {

// Names are compared byte by byte, so case counts. A null name matches nothing, and the search
// itself takes no reference.
template <class T>
T* findByName(LinkedList<T>& list, const char* name)
{
    if (name == nullptr)
        return nullptr;
    return list.find([name](T* element) { return std::strcmp(element->getName(), name) == 0; });
}

} // namespace

// Reuses or creates a program by name. Asking for "skin" twice compiles once and leaves a count of
// 2, so two releases are needed. A null name matches no entry and thus makes a new program each
// time. A program that fails to compile is destroyed before it reaches the list.
CShaderProgram* IWin32ShaderContainer::createProgram(LinkedList<CShaderProgram>& list, bool vertex, const char* name,
                                                     const std::uint32_t* sourceId)
{
    if (CShaderProgram* existing = findByName(list, name)) {
        existing->addRef();
        return existing;
    }
    CShaderProgram* program = vertex ? createVertexProgramObject() : createFragmentProgramObject();
    if (program == nullptr)
        return nullptr;
    if (!program->compile(name, sourceId)) {
        destroyShaderObject(&program);
        return nullptr;
    }
    list.append(program);
    program->addRef();
    return program;
}

// Gives back one reference: a count of 2 drops to 1 and the program stays, while 1 drops to 0 and
// it goes. It is unlinked first, because the list link is part of the handle being destroyed.
void IWin32ShaderContainer::releaseProgram(LinkedList<CShaderProgram>& list, CShaderProgram* program)
{
    if (program == nullptr)
        return;
    program->releaseRef();
    if (program->isReferenced())
        return;
    list.remove(program);
    program->release();
    destroyShaderObject(&program);
}

CShaderProgram* IWin32ShaderContainer::createVertexProgram(const char* name, const std::uint32_t* sourceId)
{
    return createProgram(vertexPrograms_, true, name, sourceId);
}

void IWin32ShaderContainer::releaseVertexProgram(const char* name)
{
    // Uses the plain search on purpose: findVertexProgram would add a reference, and the release
    // would merely cancel it.
    releaseProgram(vertexPrograms_, findByName(vertexPrograms_, name));
}

void IWin32ShaderContainer::releaseVertexProgram(CShaderProgram* program)
{
    releaseProgram(vertexPrograms_, program);
}

CShaderProgram* IWin32ShaderContainer::createFragmentProgram(const char* name, const std::uint32_t* sourceId)
{
    return createProgram(fragmentPrograms_, false, name, sourceId);
}

void IWin32ShaderContainer::releaseFragmentProgram(const char* name)
{
    releaseProgram(fragmentPrograms_, findByName(fragmentPrograms_, name));
}

void IWin32ShaderContainer::releaseFragmentProgram(CShaderProgram* program)
{
    releaseProgram(fragmentPrograms_, program);
}

CShaderSet* IWin32ShaderContainer::createShaderSet(const char* name, CShaderProgram* vertex, CShaderProgram* fragment,
                                                   const ShaderSetDesc* desc)
{
    return createShaderSet(name, 0, vertex, fragment, desc);
}

CShaderSet* IWin32ShaderContainer::createShaderSet(const char* name, std::int32_t id, const char* vertexName,
                                                   const char* fragmentName, const ShaderSetDesc* desc)
{
    if (desc == nullptr || desc->forceNew == 0)
        if (CShaderSet* existing = findShaderSet(name))
            return existing;
    // Each lookup adds a reference, and these two become the ones that the new set gives back when
    // it is released.
    CShaderProgram* vertex = findVertexProgram(vertexName);
    CShaderProgram* fragment = findFragmentProgram(fragmentName);
    CShaderSet* set = nullptr;
    if (vertex != nullptr && fragment != nullptr)
        set = createShaderSet(name, id, vertex, fragment, desc);
    // Reached when a program was not found or the set could not be made. One pointer may be null
    // here, which the release calls ignore.
    if (set == nullptr) {
        // The references the lookups took belong to no set: give them back.
        releaseVertexProgram(vertex);
        releaseFragmentProgram(fragment);
    }
    return set;
}

CShaderSet* IWin32ShaderContainer::createShaderSet(const char* name, std::int32_t id, CShaderProgram* vertex,
                                                   CShaderProgram* fragment, const ShaderSetDesc* desc)
{
    CShaderSet* set = createShaderSetObject();
    if (set == nullptr)
        return nullptr;
    // The programs are not released on this path, because their references still belong to the
    // caller.
    if (!set->initialize(name, id, vertex, fragment, desc)) {
        set->finalize();
        destroyShaderObject(&set);
        return nullptr;
    }
    shaderSets_.append(set);
    set->addRef();
    return set;
}

void IWin32ShaderContainer::releaseShaderSet(const char* name)
{
    releaseShaderSet(findByName(shaderSets_, name));
}

void IWin32ShaderContainer::releaseShaderSet(CShaderSet* set)
{
    if (set == nullptr)
        return;
    set->releaseRef();
    if (set->isReferenced())
        return;
    // The programs are given back before finalize and destruction, while the set can still name
    // them. Either may be destroyed here if this set held its last reference.
    releaseVertexProgram(set->getVertexProgram());
    releaseFragmentProgram(set->getFragmentProgram());
    shaderSets_.remove(set);
    set->finalize();
    destroyShaderObject(&set);
}

CShaderProgram* IWin32ShaderContainer::findVertexProgram(const char* name)
{
    CShaderProgram* program = findByName(vertexPrograms_, name);
    if (program != nullptr)
        program->addRef();
    return program;
}

CShaderProgram* IWin32ShaderContainer::findFragmentProgram(const char* name)
{
    CShaderProgram* program = findByName(fragmentPrograms_, name);
    if (program != nullptr)
        program->addRef();
    return program;
}

CShaderSet* IWin32ShaderContainer::findShaderSetById(std::int32_t id)
{
    // Id 0 matches any set made without an id, so it does not identify one.
    CShaderSet* set = shaderSets_.find([id](CShaderSet* s) { return s->getId() == id; });
    if (set != nullptr)
        set->addRef();
    return set;
}

CShaderSet* IWin32ShaderContainer::findShaderSet(const char* name)
{
    CShaderSet* set = findByName(shaderSets_, name);
    if (set != nullptr)
        set->addRef();
    return set;
}

// Every lookup takes a reference that its caller rarely gives back (the
// device finds its present set every frame), so clearing drops all of an
// object's references at once: nothing outlives the container.
void IWin32ShaderContainer::clear()
{
    // Takes the first element anew each time, because releasing a set removes it from the list.
    // The loop ends only if every pass really removes one, so the count is first brought to
    // exactly 1: from 5 by four releases, from 0 by one addRef.
    while (CShaderSet* set = shaderSets_.first()) {
        IWin32ShaderSet* native = nativeShaderSet(set);
        while (native->referenceCount() > 1)
            set->releaseRef();
        while (native->referenceCount() < 1)
            set->addRef();
        releaseShaderSet(set);
    }
    // Sets go before programs, since releasing a set reads its programs and gives back their
    // references. What is left in these lists is held by others or by no set at all.
    for (LinkedList<CShaderProgram>* list : {&fragmentPrograms_, &vertexPrograms_}) {
        while (CShaderProgram* program = list->first()) {
            IWin32ShaderProgram* native = nativeProgram(program);
            while (native->referenceCount() > 1)
                program->releaseRef();
            while (native->referenceCount() < 1)
                program->addRef();
            releaseProgram(*list, program);
        }
    }
}

CShaderContainer* createShaderContainer()
{
    auto* native = deviceNew<IWin32ShaderContainer>("ShaderContainerNativeInstance");
    CShaderContainer* wrapper =
        native != nullptr ? deviceNew<CShaderContainer>("ShaderContainerGlobalInstance", native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    deviceObjectBorn(DeviceObjectKind::ShaderContainer);
    return wrapper;
}

void releaseShaderContainer(CShaderContainer** container)
{
    if (container == nullptr || *container == nullptr)
        return;
    auto* native = static_cast<IWin32ShaderContainer*>((*container)->native());
    // Must come before the deletes: the listed programs and sets are freed by clear, which needs
    // the native container and its lists intact.
    native->clear();
    deviceDelete(*container);
    *container = nullptr;
    deviceDelete(native);
    deviceObjectDied(DeviceObjectKind::ShaderContainer);
}
