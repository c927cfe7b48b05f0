#include "ui/widgets.h"

#include <QDialog>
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

} // namespace orvel
