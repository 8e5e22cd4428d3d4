#include "dashboard/sessions/permissionrow.h"

#include "core/textutil.h"
#include "store/appstore.h"
#include "store/promptspeech.h"
#include "store/sessiontexts.h"
#include "theme/plaindescriptions.h"
#include "theme/accessibletext.h"
#include "theme/armingguard.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/plainlabel.h"
#include "theme/previewlabel.h"
#include "theme/styledbutton.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// --- style
constexpr int kPadding = 14;
constexpr int kSpacing = 14;
constexpr int kTextSpacing = 3;
constexpr qreal kRadius = 12;
constexpr qreal kSymbol = 16;
constexpr qreal kHeadlineSize = 14.5;
constexpr qreal kSummarySize = 13;
constexpr int kSummaryLines = 2;
constexpr qreal kNoteSize = 11.5;
constexpr qreal kFillOpacity = 0.6;
constexpr qreal kBorderOpacity = 0.3;
} // namespace

PermissionRow::PermissionRow(AppStore &store, const PermissionRequest &request, QWidget *parent)
    : QWidget(parent), m_store(store), m_request(request)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), kSymbol, DS::orange()), 0,
                   Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    m_headline =
        plainLabel(SessionTexts::permissionRowHeadline(request), ThemeFont::system(kHeadlineSize, QFont::Medium));
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_headline);
    // Two lines of the short form of what the answer applies to, and how much
    // they leave out.
    m_summary = new PreviewLabel(request, kSummaryLines, Qt::Vertical);
    m_summary->setFonts(ThemeFont::mono(kSummarySize), ThemeFont::system(kNoteSize));
    m_summary->setColors(DS::muted(), DS::muted());
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // More of the short form than the row has room for (the notch card shows
    // all of it), in the tooltip and a reader's description alike.
    const QString excerpt = PromptSpeech::description(request);
    m_summary->textLabel()->setToolTip(PreviewLabel::toolTipOfExcerpt(excerpt));
    PlainDescriptions::setOwn(m_summary->textLabel(), excerpt);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);

    m_deny = new StyledButton(SoftButtonStyle(), QStringLiteral("Deny"));
    m_always = new StyledButton(SoftButtonStyle(), QStringLiteral("Always allow"));
    m_allow = new StyledButton(DarkButtonStyle(), QStringLiteral("Allow"));
    // A row takes no answer, by click or key, before it has been in sight where it is.
    m_guard = new ArmingGuard(this);
    for (StyledButton *button : {m_deny, m_always, m_allow}) {
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_guard->guard(button);
    }
    // For a screen reader: a group named for the prompt, whose answers say
    // what they answer, and whose preview holds the whole command.
    const QString preview = PromptSpeech::preview(request);
    AccessibleText::attach(this, {QAccessible::Grouping, [request, preview] {
                                      return PromptSpeech::groupName(request, preview);
                                  }});
    AccessibleText::attach(m_summary->textLabel(), {QAccessible::StaticText, [preview] { return preview; },
                                                    [request] { return PromptSpeech::wholeText(request); }});
    for (StyledButton *button : {m_deny, m_always, m_allow})
        button->setAccessibleDescription(preview);

    connect(m_deny, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::deny); });
    connect(m_always, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::alwaysAllow); });
    connect(m_allow, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::allow); });
}

ElidedLabel *PermissionRow::summary() const
{
    return m_summary->textLabel();
}

QString PermissionRow::headline() const
{
    return m_headline->text();
}

void PermissionRow::answer(PermissionDecision decision)
{
    if (m_answered)
        return;
    m_answered = true;
    for (StyledButton *button : {m_deny, m_always, m_allow})
        button->setEnabled(false);
    m_store.decide(m_request, decision);
}

void PermissionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(shape, DS::withOpacity(DS::orangeSoft(), kFillOpacity));
    p.setPen(QPen(DS::withOpacity(DS::orange(), kBorderOpacity), 1));
    p.drawPath(shape);
}
