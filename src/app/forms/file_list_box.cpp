/*
 * Lists the matching files of one folder and reports when the selected path changes. Mouse clicks,
 * keyboard moves and SetDirectory all end in Click, which compares the selected path with the last
 * one reported and emits fileChanged only on a difference.
 */
#include "app/forms/file_list_box.h"

#include <QDir>
#include <QKeyEvent>

namespace orvel {

TFileListBox::TFileListBox(QWidget* parent) : TListBoxView<QListWidget>(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new TFixedRowDelegate(RowHeight, this));
    // A click, and a move made with the keyboard, take the new selection.
    connect(this, &QListWidget::itemClicked, this, [this] { Click(); });
    // A mouse click on another row fires this signal and itemClicked; the comparison in Click
    // drops the second call.
    connect(this, &QListWidget::currentRowChanged, this, [this] { Click(); });
}

const QStringList& TFileListBox::Mask()
{
    static const QStringList mask =
        QStringLiteral("*.mus;*.txt;*.htm;*.html;*.wav;*.mp3;*.wma;*.avi;*.mpg;*.wmv;*.asf").split(QLatin1Char(';'));
    return mask;
}

void TFileListBox::SetDirectory(const QString& folder)
{
    directory_ = folder;
    QStringList names;
    if (!folder.isEmpty()) {
        // Name filters ignore letter case unless told otherwise.
        names = QDir(folder).entryList(Mask(), QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    }
    {
        // Refilling would otherwise emit currentRowChanged midway. The single Click after this
        // block reports the final state, which is no selected file.
        const QSignalBlocker blocker(this);
        clear();
        addItems(names);
        setCurrentRow(-1);
    }
    Click();
}

QString TFileListBox::FileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return {};
    return directory_ + QLatin1Char('/') + selected.first()->text();
}

void TFileListBox::Click()
{
    const QString name = FileName();
    if (name == lastNotified_)
        return;
    // Stored before the signal goes out, so a receiver that calls Click again with the same
    // selection causes no second report.
    lastNotified_ = name;
    emit fileChanged();
}

void TFileListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace orvel
