#include "dashboard/settings/settingscard.h"

#include "core/settingranges.h"
#include "dashboard/settings/settingsnumber.h"
#include "store/appstore.h"
#include "store/settingstexts.h"
#include "theme/ds.h"
#include "theme/errorline.h"
#include "theme/plainlabel.h"
#include "theme/textfield.h"
#include "theme/themefont.h"
#include "theme/toggleswitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
// --- style
constexpr qreal kBodySize = 13.5;
constexpr qreal kSmallSize = 12;
constexpr int kRowSpacing = 8;
constexpr int kFieldWidth = 140;
constexpr QMargins kFieldPadding{6, 3, 6, 3};
// Beside its padding a field spends its 1 px border and the line edit's own
// 2 px margin on each side, and a pixel for the cursor.
constexpr int kFieldChrome = 2 * 1 + 2 * 2 + 1;

// Shows a stored value whole, from its first digit: a field too narrow for a
// long value (the largest accepted is 1,000,000,000,000,000) widens for it
// rather than show only its last digits.
void showNumber(QLineEdit *field, double value)
{
    const QString text = SettingsNumber::format(value);
    const int needed = QFontMetrics(field->font()).horizontalAdvance(text) + kFieldPadding.left()
        + kFieldPadding.right() + kFieldChrome;
    field->setFixedWidth(std::max(kFieldWidth, needed));
    field->setText(text);
    field->setCursorPosition(0);
}
} // namespace

SettingsCard::SettingsCard(AppStore &store, const QString &title, std::optional<QString> trailing)
    : TitledCard(title, std::move(trailing))
    , m_store(store)
{
}

QFont SettingsCard::bodyFont()
{
    return ThemeFont::system(kBodySize);
}

QLabel *SettingsCard::textLabel(const QString &text, qreal size, const QColor &color, bool wrap)
{
    QLabel *label = plainLabel(text, ThemeFont::system(size), color);
    label->setAccessibleName(text);
    label->setWordWrap(wrap);
    return label;
}

QLabel *SettingsCard::smallLabel(const QColor &color, bool wrap, const QString &text)
{
    return textLabel(text, kSmallSize, color, wrap);
}

void SettingsCard::showText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

QHBoxLayout *SettingsCard::row(QWidget *owner)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    return layout;
}

QWidget *SettingsCard::numberRow(const QString &label, double AppSettings::*member)
{
    auto *box = new QWidget;
    auto *layout = row(box);
    auto *field = new TextField(bodyFont(), {}, kFieldPadding);
    field->setAccessibleName(label);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showNumber(field, m_store.settings().*member);
    // A label too long for a narrow card wraps; the field keeps its width.
    layout->addWidget(textLabel(label, kBodySize, DS::text(), true), 1);
    layout->addWidget(field, 0, Qt::AlignVCenter);
    const NumberRow number{field, member};
    m_numbers.append(number);
    connect(field, &QLineEdit::editingFinished, this, [this, number] { commitNumber(number); });
    return box;
}

ToggleSwitch *SettingsCard::settingSwitch(const QString &label, bool AppSettings::*member)
{
    auto *toggle = new ToggleSwitch(label, m_store.settings().*member);
    toggle->setFont(bodyFont());
    m_switches.append({toggle, member});
    connect(toggle, &QAbstractButton::toggled, this, [this, member](bool on) {
        m_store.updateSettings([&](AppSettings &settings) { settings.*member = on; });
    });
    return toggle;
}

void SettingsCard::commitNumber(const NumberRow &row)
{
    // Text that is not a finite number changes nothing; a number is clamped by
    // the store as loading would clamp it. Either way the field then shows
    // what is stored, so it never claims a value that will not survive.
    const auto value = SettingsNumber::parse(row.field->text());
    if (value)
        m_store.updateSettings([&](AppSettings &settings) { settings.*row.member = *value; });
    const double stored = m_store.settings().*row.member;
    showNumber(row.field, stored);
    // The text went back or changed: the line below says why (no number, or
    // one beyond the range that was saved as its nearest end).
    const bool changed = !value || *value != stored;
    if (!changed && !m_numberProblem)
        return;
    if (!m_numberProblem) {
        m_numberProblem = new ErrorLine(kBodySize);
        addContent(m_numberProblem);
    }
    const NumberRange range = numberRange(row.member);
    const QString field = row.field->accessibleName();
    m_numberProblem->setError(!changed ? QString()
                              : !value ? SettingsTexts::numberRejected(field, range.low, range.high)
                                       : SettingsTexts::numberClamped(field, stored, range.low, range.high));
}

void SettingsCard::refresh()
{
    const AppSettings &settings = m_store.settings();
    for (const NumberRow &number : std::as_const(m_numbers)) {
        if (!number.field->hasFocus())
            showNumber(number.field, settings.*number.member);
    }
    for (const auto &[toggle, member] : std::as_const(m_switches)) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(settings.*member);
    }
}
