#include "ui/widgets.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace orvel {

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
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(size);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    if (width > 0) {
        label->setGeometry(left, top, width, 16);
    } else {
        label->adjustSize();
        label->move(left, top);
    }
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(left, top, width, height > 0 ? height : edit->sizeHint().height());
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 88, 24);
    return button;
}

} // namespace orvel
