/*
 * Builds one row widget for an activity-log entry: a tinted mark chosen by the outcome on the
 * left, and a column on the right with the wrapping summary, the device with the time of day, and
 * the detail when there is one. The static helpers markSymbol, deviceLine and timeFormat serve the
 * constructor and can be called alone. The constructor also keeps the shown texts, in their order,
 * in m_lines, so lines() gives the row's text without reading the labels.
 */
#include "QuorvelSetup/ActivityRow.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int activityRowSpacing = 10;
constexpr int rowPadding = 2;
constexpr int markWidth = 18;
constexpr int activityMarkSide = 16;
constexpr int activityLineSpacing = 2;
constexpr int detailLines = 3;

// The mark's colour: green for ok, orange for failed, secondary for info; the return after the
// switch covers a value outside the listed outcomes.
StatusTone markTone(HostActivity::Outcome outcome)
{
    switch (outcome) {
    case HostActivity::Outcome::ok:
        return StatusTone::green;
    case HostActivity::Outcome::failed:
        return StatusTone::orange;
    case HostActivity::Outcome::info:
        return StatusTone::secondary;
    }
    return StatusTone::secondary;
}

} // namespace

QString ActivityRow::markSymbol(HostActivity::Outcome outcome)
{
    switch (outcome) {
    case HostActivity::Outcome::ok:
        return QStringLiteral("checkmark.circle.fill");
    case HostActivity::Outcome::failed:
        return QStringLiteral("exclamationmark.triangle.fill");
    case HostActivity::Outcome::info:
        return QStringLiteral("info.circle");
    }
    return QStringLiteral("info.circle");
}

// A format with no 's' gets ":ss" just after its minutes, so "h:mm AP" becomes "h:mm:ss AP"; a
// format with no minutes gets ":ss" at its end.
QString ActivityRow::timeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(u's'))
        return format;
    // Minutes are "mm" or "m"; the seconds follow them in the same style.
    static const QRegularExpression minutes(QStringLiteral("(m{1,2})"));
    const QRegularExpressionMatch match = minutes.match(format);
    if (!match.hasMatch())
        return format + QStringLiteral(":ss");
    format.insert(match.capturedEnd(1), QStringLiteral(":ss"));
    return format;
}

QString ActivityRow::deviceLine(const HostActivity &entry, const QLocale &locale)
{
    // The date is turned to local time before its time of day is formatted.
    return entry.device + QStringLiteral(" · ") +
           locale.toString(entry.date.toLocalTime().time(), timeFormat(locale));
}

ActivityRow::ActivityRow(const HostActivity &entry, QWidget *parent)
    : QWidget(parent), m_entryID(entry.id)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->setSpacing(activityRowSpacing);
    auto *mark = new QLabel;
    mark->setFixedWidth(markWidth);
    mark->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mark->setPixmap(SymbolIcons::tinted(markSymbol(entry.outcome), activityMarkSide,
                                        statusColor(markTone(entry.outcome), palette())));
    // The mark shows no text, so its accessible name gives the outcome in words.
    mark->setAccessibleName(HostActivity::outcomeName(entry.outcome));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(activityLineSpacing);
    auto *summary = new PlainLabel(entry.summary, TextStyle::body);
    summary->setWrapping();
    lines->addWidget(summary);
    // m_lines follows the layout's order: summary, device line, then the detail when it is shown.
    m_lines << entry.summary;
    const QString device = deviceLine(entry);
    lines->addWidget(new PlainLabel(device, TextStyle::caption, StatusTone::secondary));
    m_lines << device;
    // An empty detail counts as none: m_detail stays null and lines() has two entries.
    if (entry.detail && !entry.detail->isEmpty()) {
        m_detail = new PlainLabel(*entry.detail, TextStyle::caption, StatusTone::secondary);
        m_detail->setWrapping(detailLines);
        m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(m_detail);
        m_lines << *entry.detail;
    }
    // Stretch 1 gives the text column all the width the fixed-width mark leaves.
    row->addLayout(lines, 1);
}

QStringList ActivityRow::lines() const
{
    return m_lines;
}

} // namespace Quorvel
