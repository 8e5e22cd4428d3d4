#pragma once

#include "theme/cozysurface.h"

#include <optional>

class CapsuleLabel;
class IconChip;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SpringAnimation;
class SymbolView;

// A titled card (figures, settings, servers, routes). The title row holds an
// optional icon chip, the title, an optional trailing capsule and an optional
// trailing symbol; the body below takes the caller's widgets. A hero card is dark (gradient with
// a soft glow) and tells its body content that it sits on the hero
// background (Environment::onHero). The card lifts by 1.5 % under the pointer.
class TitledCard : public CozySurface
{
    Q_OBJECT
public:
    TitledCard(const QString &title, std::optional<QString> trailing = std::nullopt,
            std::optional<QString> trailingIcon = std::nullopt, std::optional<QString> icon = std::nullopt,
            bool hero = false, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    void setTrailing(const std::optional<QString> &trailing);
    // Whether the trailing capsule moves to a line of its own under the title
    // when the row is too narrow, rather than being cut (off by default).
    void setTrailingWraps(bool wraps);
    CapsuleLabel *trailingCapsule() const { return m_trailing; }

    // The card body: a leading-aligned column with no spacing.
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    void addContent(QWidget *widget);

    qreal hoverScale() const;
    QSize minimumSizeHint() const override;

protected:
    void paintBackground(QPainter &painter, const QPainterPath &shape) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool hovering);
    int titleRowWidth() const;
    void placeTrailing();

    bool m_hero;
    bool m_hovering = false;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    QHBoxLayout *m_wrappedRow = nullptr;
    bool m_trailingWraps = false;
    CapsuleLabel *m_trailing = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    SpringAnimation *m_hoverAnimation = nullptr;
};
