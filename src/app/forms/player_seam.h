#pragma once

#include "app/forms/PlayerForm.h"

#include <functional>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace orvel {

class TCatalogueListModel;
class TFileListBox;
class TFlowRunner;
class TJobStatus;
class TOrvelListBox;
struct TPlayerMenus;

// The window's inside as the tests and the benchmarks reach it; the program
// itself never uses it.
class TPlayerFormSeam {
public:
    explicit TPlayerFormSeam(TOrvelPlayerForm& form) : form_(form) {}

    TCatalogueState& State() const { return form_.state_; }
    TOrvelListBox* List() const;
    TFileListBox* Files() const;
    QPlainTextEdit* Memo() const;
    QLineEdit* Filter() const;
    TCatalogueListModel* ListModel() const;
    QTimer* StartTimer() const { return form_.StartTimer; }
    QTimer* ClearStatusTimer() const;
    TJobStatus* JobStatus() const;
    const TPlayerMenus& Menus() const { return *form_.menus_; }
    const TFlowRunner& Runner() const { return *form_.runner_; }
    bool Busy() const;
    int SortColumn() const { return form_.state_.SortColumn(); }
    bool SortAscending() const { return form_.state_.SortAscending(); }
    const std::string& CatalogueBaseUrl() const { return form_.catalogueBaseUrl_; }
    const std::string& RankingBaseUrl() const { return form_.rankingBaseUrl_; }
    // Points the flows at a site, as Option > Site ... does, without saving it.
    void SetSite(const std::string& catalogueBaseUrl, const std::string& rankingBaseUrl) const
    {
        form_.catalogueBaseUrl_ = catalogueBaseUrl;
        form_.rankingBaseUrl_ = rankingBaseUrl;
    }
    // The start-up work of the first tick, at once.
    void LoadDatabase() const;
    // Reads the pane's texts with reader instead.
    void SetPaneText(std::function<std::string(const std::string& path)> reader) const;

private:
    TOrvelPlayerForm& form_;
};

} // namespace orvel
