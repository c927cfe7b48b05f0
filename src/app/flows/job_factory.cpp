/*
 * Makes the default catalogue update job, which a derived factory can replace.
 */
#include "app/flows/job_factory.h"

#include "update/update_job.h"

namespace orvel {

std::unique_ptr<TUpdateJob> TJobFactory::Update(const std::string& catalogueBaseUrl)
{
    return std::make_unique<TUpdateJob>(catalogueBaseUrl);
}

} // namespace orvel
