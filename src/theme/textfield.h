#pragma once

#include <QLineEdit>
#include <QMargins>

// The light text field of the dashboard: white, a rounded hairline border
// that turns blue while the field has focus, the text in DS.text and the
// placeholder in the palette's faint colour. The text is plain. A
// placeholder with an example in brackets ("Command (e.g. pnpm dev)") drops
// the example where the field is too narrow for the whole, rather than
// showing it cut.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr QMargins defaultPadding{9, 6, 9, 6};

    explicit TextField(const QFont &font, const QString &placeholder = {}, QMargins padding = defaultPadding,
                       QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFittingPlaceholder();

    QString m_placeholder;
    QMargins m_padding;
};
