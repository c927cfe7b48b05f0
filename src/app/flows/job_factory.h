#pragma once

#include "fetch/piece_jobs.h"

#include <memory>
#include <string>

namespace orvel {

class TUpdateJob;

// Makes the jobs the flows run: the update besides a piece's. The
// program's makes the real ones; a test gives the flows jobs of its own.
class TJobFactory : public TPieceJobs {
public:
    virtual std::unique_ptr<TUpdateJob> Update(const std::string& catalogueBaseUrl);
};

} // namespace orvel
