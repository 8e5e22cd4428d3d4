/*
 * Maps a session's status to how it is shown, taking the word from SessionsFigures and the colours
 * from DS. The word is set before the switch, which has no default: a status without a case would
 * keep its word but have invalid colours and no symbol.
 */
#include "theme/statuslook.h"

#include "store/sessionsfigures.h"
#include "theme/ds.h"

namespace {
// --- style
constexpr qreal kDoneSoftOpacity = 0.6;
} // namespace

StatusLook StatusLook::of(SessionStatus status)
{
    StatusLook look;
    look.word = SessionsFigures::statusWord(status);
    switch (status) {
    case SessionStatus::working:
        look.color = DS::green();
        look.soft = DS::greenSoft();
        look.symbol = QStringLiteral("pencil.line");
        break;
    case SessionStatus::needsYou:
        look.color = DS::orange();
        look.soft = DS::orangeSoft();
        look.symbol = QStringLiteral("exclamationmark.circle");
        break;
    case SessionStatus::idle:
        look.color = DS::blue();
        look.soft = DS::blueSoft();
        look.symbol = QStringLiteral("hourglass");
        break;
    case SessionStatus::done:
        look.color = DS::faint();
        // The track colour, thinned to 60 %, serves as the fill here.
        look.soft = DS::withOpacity(DS::track(), kDoneSoftOpacity);
        look.symbol = QStringLiteral("checkmark");
        break;
    }
    return look;
}
