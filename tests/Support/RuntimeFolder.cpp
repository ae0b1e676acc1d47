/*
 * Points XDG_RUNTIME_DIR at a fresh scratch folder while the object lives, then restores the
 * earlier value, or unsets the variable if it had none.
 */
#include "RuntimeFolder.h"

#include <cstdlib>

RuntimeFolder::RuntimeFolder()
{
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR"))
        previous_ = previous;
    setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
}

RuntimeFolder::~RuntimeFolder()
{
    if (previous_)
        setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
