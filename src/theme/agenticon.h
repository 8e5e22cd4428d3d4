#pragma once

#include "core/agentkind.h"
#include "theme/agentlogodata.h"

#include <QImage>
#include <QMap>
#include <QWidget>

#include <memory>

class QSvgRenderer;

// Logos decoded from the logo table, kept for the life of the owner. A logo
// that does not decode is not remembered and is tried again next time.
class AgentLogoCache
{
public:
    struct Logo {
        std::shared_ptr<QSvgRenderer> svg;
        QImage raster;
        QSizeF size() const;
    };

    // The agent's decoded logo, decoding entry.base64 on first use; null when
    // the text is not Base64 or the bytes are no SVG or PNG image.
    const Logo *logo(AgentKind agent, const AgentLogoData::Entry &entry);
    int decodeCount() const { return m_decodes; }

    // The cache every AgentIcon of the process shares (GUI thread only).
    static AgentLogoCache &shared();

private:
    QMap<AgentKind, Logo> m_logos;
    int m_decodes = 0;
};

// The square tile for an agent: its logo on the logo's tile colour, or its
// symbol in white on the agent's colour when there is no usable logo;
// corners of 0.24 × size and a faint white outline.
class AgentIcon : public QWidget
{
    Q_OBJECT
public:
    AgentIcon(AgentKind agent, qreal size, QWidget *parent = nullptr);

    AgentKind agent() const { return m_agent; }
    void setAgent(AgentKind agent);
    QSize sizeHint() const override;

    static void paint(QPainter &painter, const QRectF &rect, AgentKind agent);
    // As above with a given table row (none: no row) and cache.
    static void paint(QPainter &painter, const QRectF &rect, AgentKind agent, const AgentLogoData::Entry *entry,
                      AgentLogoCache &cache);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgentKind m_agent;
    qreal m_size;
};
