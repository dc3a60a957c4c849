// Intrusive lists of device-layer objects. An element derives first from
// Link<T>; a list keeps a sentinel link that points to itself while the list
// is empty, appends before the sentinel and is walked from the oldest element.
#pragma once

#include <cstdint>

template <class T>
class LinkedList;

template <class T>
class Link {
public:
    Link() = default;
    virtual ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool isLinked() const { return previous_ != nullptr; }

private:
    friend class LinkedList<T>;
    Link* previous_ = nullptr;
    Link* next_ = nullptr;
};

template <class T>
class LinkedList {
public:
    LinkedList() { sentinel_.previous_ = sentinel_.next_ = &sentinel_; }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    // Elements still on the list are only unhooked: the list does not own them.
    ~LinkedList() { clear(); }

    bool empty() const { return sentinel_.next_ == &sentinel_; }
    std::uint32_t count() const { return count_; }

    // Appends at the end; an element already on a list is left where it is.
    bool append(T* element)
    {
        Link<T>* link = element;
        if (element == nullptr || link->isLinked())
            return false;
        link->previous_ = sentinel_.previous_;
        link->next_ = &sentinel_;
        sentinel_.previous_->next_ = link;
        sentinel_.previous_ = link;
        ++count_;
        return true;
    }

    // Unlinks an element of this list; false when it is not linked.
    bool remove(T* element)
    {
        Link<T>* link = element;
        if (element == nullptr || !link->isLinked())
            return false;
        link->previous_->next_ = link->next_;
        link->next_->previous_ = link->previous_; // NOLINT(clang-analyzer-core.NullDereference): a linked element's ring always closes through the sentinel
        link->previous_ = link->next_ = nullptr;
        --count_;
        return true;
    }

    T* first() const { return empty() ? nullptr : static_cast<T*>(sentinel_.next_); }
    T* next(const T* element) const
    {
        const Link<T>* link = element;
        return link->next_ == &sentinel_ ? nullptr : static_cast<T*>(link->next_);
    }

    void clear()
    {
        while (T* element = first())
            remove(element);
    }

    // Walk in order; the callback may unlink the element it is given.
    template <class F>
    void forEach(F&& callback) const
    {
        for (T* element = first(); element != nullptr;) {
            T* following = next(element);
            callback(element);
            element = following;
        }
    }

    // Finds the first element for which the predicate holds.
    template <class F>
    T* find(F&& predicate) const
    {
        for (T* element = first(); element != nullptr; element = next(element))
            if (predicate(element))
                return element;
        return nullptr;
    }

private:
    Link<T> sentinel_;
    std::uint32_t count_ = 0;
};
