/*
 * Puts an errno value into a short phrase that can follow a message about a file.
 */
#include "base/orvel_error.h"

#include <cerrno>
#include <cstring>

namespace orvel {

std::string SystemErrorReason(int error)
{
    switch (error) {
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota used up";
    case EROFS: return "read-only file system";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "a folder has that name";
    // Worded for creating a file, where a missing folder is the usual cause.
    case ENOENT: return "its folder does not exist";
    case ENOTDIR: return "part of its folder is a file";
    case ENAMETOOLONG: return "the name is too long";
    case EIO: return "input/output error on the disk";
    case EFBIG: return "file too large";
    // Codes without words here get the C library's text.
    default: return std::strerror(error);
    }
}

} // namespace orvel
