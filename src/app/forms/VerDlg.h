#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvel {

// The About box: the program name and its version.
class TVersionDialog : public QDialog {
    Q_OBJECT

public:
    explicit TVersionDialog(QWidget* parent = nullptr);

    // Shows versionText modally until the user closes the box.
    void Execute(const QString& versionText);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* versionLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

} // namespace orvel
