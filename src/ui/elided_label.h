#pragma once

#include <QLabel>

namespace orvel {

// A one-line label whose text, when it does not fit, is shortened in the
// middle ("the site answered 404 … /db/database.cgi?...;p=3"), the whole
// text then in its tooltip.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
};

} // namespace orvel
