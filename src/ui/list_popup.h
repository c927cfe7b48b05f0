#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class QAbstractItemView;

namespace orvel {

// The pop-up menu of a list, opened as desktop lists open theirs: by a
// right click where the mouse is, and from the keyboard (the Menu key,
// Shift+F10) beside the current row.
class TListPopup : public QObject {
    Q_OBJECT
public:
    explicit TListPopup(QAbstractItemView& view);
    void SetMenu(QMenu* menu) { menu_ = menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenAtCurrentRow();

    QAbstractItemView& view_;
    QPointer<QMenu> menu_;
};

} // namespace orvel
