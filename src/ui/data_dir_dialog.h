#pragma once

#include <QFileDialog>

namespace orvel {

// Asks for a folder by its name: the name field must hold one, and Choose
// stays disabled while it is empty, so Enter never takes whatever folder
// happens to be shown. A named folder that does not exist yet is made
// (one level) when the user chooses it. Opens in startFolder with
// proposedName in the field.
class TDataDirDialog : public QFileDialog {
    Q_OBJECT
public:
    TDataDirDialog(QWidget* parent, const QString& caption);
    // Where it opens and the folder it proposes there.
    void Propose(const QString& startFolder, const QString& proposedName);
    // The user's music folder, or the home folder when there is none.
    static QString StartFolder();
    // The folder chosen by the last run that ended with Choose.
    const QString& ChosenFolder() const { return chosen_; }

protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder the name field names; empty when it names none.
    QString NamedFolder() const;
    bool CanChoose() const;
    void UpdateChooseButton();

    QString chosen_;
};

} // namespace orvel
