#pragma once

#include <memory>

// A shared pointer to an object the test keeps itself (on its stack or as a
// member) for an interface that takes shared ones: it keeps nothing alive and
// deletes nothing.
template<class T>
std::shared_ptr<T> unowned(T &object)
{
    return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}
