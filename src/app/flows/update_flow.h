#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"
#include "catalogue/catalogue_db.h"

#include <QPointer>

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
// changes nothing; so does a save that fails, which says which file and
// why. A catalogue less than half the size of the current one is asked for.
class TUpdateFlow : public TFlow {
    Q_OBJECT
public:
    TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent = nullptr);
    ~TUpdateFlow() override;

    void Start(const std::string& catalogueBaseUrl);
    void Cancel() override;

signals:
    // The update failed against the demo site, which gave no answer: the
    // window leads the user to the site's setting.
    void demoSiteSilent();

private:
    void Downloaded(const TFailure& result);
    void Fail(const TFailure& failure);
    void ReplaceCatalogue();

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    std::string baseUrl_;
    QPointer<TUpdateJob> job_;
    // The job's catalogue, taken when it has finished.
    TOrvelDatabase downloaded_;
};

} // namespace orvel
