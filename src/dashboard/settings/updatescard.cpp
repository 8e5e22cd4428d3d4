/*
 * Builds a card with the build's version in its header and one muted notice as its body; it takes
 * no store, and its text is set once, in the constructor.
 */
#include "dashboard/settings/updatescard.h"

#include "core/buildinfo.h"
#include "store/settingstexts.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/themefont.h"

namespace {
// --- style
constexpr qreal kNoticeSize = 13;
constexpr int kNoticeLines = 3;
} // namespace

UpdatesCard::UpdatesCard(QWidget *parent)
    : TitledCard(QStringLiteral("Updates"), QStringLiteral("Version ") + BuildInfo::versionText(), std::nullopt,
              std::nullopt, false, parent)
{
    auto *label = new ElidedLabel(SettingsTexts::updatesNotice());
    label->setObjectName(QStringLiteral("updatesNotice"));
    label->setFont(ThemeFont::system(kNoticeSize));
    label->setColor(DS::muted());
    // Bounds the notice's height at three lines in a narrow window.
    label->setMaximumLines(kNoticeLines);
    addContent(label);
}
