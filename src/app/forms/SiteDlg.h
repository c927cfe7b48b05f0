#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvel {

// The site the program talks to: the bases of its catalogue listing and of
// its download ranking. OK is taken only when both are good; a bad one is
// explained next to its field and nothing is kept. The dialog keeps its
// screen position in its own section of the settings file.
class TSiteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSiteDialog(QWidget* parent = nullptr);

    // Shows the two bases; true when the user took new ones with OK, which
    // are then in CatalogueBaseUrl and RankingBaseUrl.
    bool Execute(const std::string& catalogueBaseUrl, const std::string& rankingBaseUrl);
    // Writes the dialog's position; called once at program end.
    void FormDestroy();

    std::string CatalogueBaseUrl;
    std::string RankingBaseUrl;

    QLineEdit* CatalogueUrlEdit = nullptr;
    QLineEdit* RankingUrlEdit = nullptr;
    QLabel* CatalogueUrlProblem = nullptr;
    QLabel* RankingUrlProblem = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void accept() override;
};

} // namespace orvel
