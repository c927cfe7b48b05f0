/*
 * Helpers that build dialog parts in code: each control is created as a child of the widget passed
 * in, which then owns and deletes it, and gets an object name and a fixed place. Controls have to
 * be made before their parent is shown, since Qt leaves a child added to a visible widget hidden.
 * A separate event filter settles which of an edit and its window gets a key that both could use.
 */
#include "ui/widgets.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace orvel {

namespace {

class TWindowShortcutsFirst : public QObject {
public:
    TWindowShortcutsFirst(QWidget* edit, QWidget* window) : QObject(edit), window_(window) {}

    // Qt asks the focused widget with ShortcutOverride before it looks for a shortcut; a widget
    // that accepts the event gets the key as ordinary input. Returning true keeps the question
    // from the edit.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Searched anew for each key, so actions added and shortcuts changed later count too.
        // Whole sequences are compared: Ctrl+K alone does not match an action on "Ctrl+K, Ctrl+C".
        for (const QAction* action : window_->findChildren<QAction*>()) {
            if (action->shortcuts().contains(pressed)) {
                // Not taken by the edit: the shortcut goes to the action.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned, and has to live as long as the edit receives keys.
    QWidget* window_;
};

} // namespace

void AddExplanation(QDialog& dialog, const QString& text)
{
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("Explanation"));
    // Left to itself a QLabel guesses the format, and text that looks like HTML would be drawn as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Under the dialog's own rows, across all its columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(label);
}

void LetWindowShortcutsWin(QWidget* edit, QWidget* window)
{
    edit->installEventFilter(new TWindowShortcutsFirst(edit, window));
}

QTimer* MakeTimer(QObject* parent, const char* name, int intervalMs, bool singleShot)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

void MakeFixedDialog(QDialog& dialog, const char* name, const QString& caption, const QSize& size)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(caption);
    // CustomizeWindowHint drops the default title bar hints, so just those listed apply. Setting
    // flags hides a window that is already visible, so this belongs before showing it.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(size);
}

QLabel* MakeLabel(QWidget* parent, QAnyStringView name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name.toString());
    label->setTextFormat(Qt::PlainText);
    if (width > 0) {
        label->setGeometry(left, top, width, 16);
    } else {
        // Measured after the text format is set, because the size depends on it.
        label->adjustSize();
        label->move(left, top);
    }
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, QAnyStringView name, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name.toString());
    edit->setGeometry(left, top, width, height > 0 ? height : edit->sizeHint().height());
    return edit;
}

QPushButton* MakeButton(QWidget* parent, QAnyStringView name, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name.toString());
    button->setGeometry(left, top, 88, 24);
    return button;
}

} // namespace orvel
