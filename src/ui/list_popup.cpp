#include "ui/list_popup.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace orvel {

TListPopup::TListPopup(QAbstractItemView& view) : QObject(&view), view_(view)
{
    view.setContextMenuPolicy(Qt::DefaultContextMenu);
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

bool TListPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // The Menu key arrives as a key (opened below) and, on some
        // platforms, as a request at the mouse's place as well: one pop-up.
        if (request->reason() == QContextMenuEvent::Mouse && menu_ && !menu_->isVisible())
            menu_->popup(request->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == &view_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            OpenAtCurrentRow();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TListPopup::OpenAtCurrentRow()
{
    if (!menu_ || menu_->isVisible())
        return;
    // Below the current row where it is in sight, else at the list's corner.
    const QRect row = view_.visualRect(view_.currentIndex()).intersected(view_.viewport()->rect());
    const QPoint place = row.isValid() ? QPoint(row.left() + 8, row.bottom()) : QPoint(8, 8);
    menu_->popup(view_.viewport()->mapToGlobal(place));
    // The first item chosen, so Enter runs it and the arrows move from it.
    for (QAction* action : menu_->actions())
        if (!action->isSeparator() && action->isEnabled()) {
            menu_->setActiveAction(action);
            break;
        }
}

} // namespace orvel
