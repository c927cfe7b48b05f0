#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"

#include <memory>
#include <string>

namespace orvel {

class TCatalogueState;
class TFlowWindow;
class TJobFactory;
class TUpdateJob;

// "Update Orvel database ...": every listing page of every genre through
// an update job shown in the update dialog; then the marks are carried
// over, the catalogue is replaced and saved twice, and the whole list shown
// again. A failed or cancelled run, or a site whose pages hold no listing,
// changes nothing; a catalogue less than half the size of the current one
// is asked for.
class TUpdateFlow : public TFlow {
    Q_OBJECT
public:
    TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent = nullptr);
    ~TUpdateFlow() override;

    void Start(const std::string& catalogueBaseUrl);
    void Cancel() override;
    // The last run failed against the demo site, which gave no answer.
    bool DemoSiteSilent() const { return demoSiteSilent_; }

private:
    void Downloaded(const TFailure& result);
    void Fail(const TFailure& failure);
    void ReplaceCatalogue();
    void Release();

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    std::string baseUrl_;
    std::unique_ptr<TUpdateJob> job_;
    bool demoSiteSilent_ = false;
};

} // namespace orvel
