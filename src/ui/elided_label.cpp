#include "ui/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace orvel {

void TElidedLabel::SetFullText(const QString& text)
{
    full_ = text;
    Elide();
}

QSize TElidedLabel::minimumSizeHint() const
{
    // The layout may give it any width: the text shortens to fit.
    return {0, QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), 0));
    setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

} // namespace orvel
