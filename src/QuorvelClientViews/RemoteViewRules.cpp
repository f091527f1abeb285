/*
 * Pure functions that turn the model's values (a control's state, the connection status, search
 * flags, a run's outcome) into what the remote's widgets show. Each returns a plain value struct
 * or enum that a widget can compare and apply. Nothing here holds state or touches a widget, so
 * each answer depends only on its arguments. In statusLine the status's kind decides first, and
 * the offline and search flags matter only while it is idle.
 */
#include "QuorvelClientViews/RemoteViewRules.h"

#include "QuorvelWidgets/ShownText.h"

namespace Quorvel::RemoteViewRules {

namespace {

using Kind = ClientConnectionStatus::Kind;

// The "Hosts" part appears from this many listed hosts.
constexpr qsizetype hostsPartMinimum = 2;

} // namespace

// Either reason is enough: a pending request counts as busy even when the host reports the control
// not busy, or reports nothing.
bool isBusy(const std::optional<ControlState> &state, bool pending)
{
    return pending || (state && state->isBusy);
}

Badge badge(const std::optional<ControlState> &state, bool busy)
{
    // Busy wins over any reading, so the spinner shows even while the state says on or off.
    if (busy) {
        return {Badge::Kind::busy, StatusTone::secondary, QStringLiteral("working\u2026")};
    }
    // A state that is present but whose isOn holds no reading shows grey "unknown", the same as
    // having no state at all.
    if (!state || !state->isOn) {
        return {Badge::Kind::dot, StatusTone::gray, QStringLiteral("unknown")};
    }
    if (*state->isOn) {
        // The host's detail replaces the default word after ShownText::withHiddenShown. For
        // example, detail "idle" shows green "idle" rather than "running".
        return {Badge::Kind::dot, StatusTone::green,
                ShownText::withHiddenShown(state->detail.value_or(QStringLiteral("running")))};
    }
    return {Badge::Kind::dot, StatusTone::red,
            ShownText::withHiddenShown(state->detail.value_or(QStringLiteral("stopped")))};
}

QString readoutText(const std::optional<ControlState> &state)
{
    // A state without detail, or no state at all, gives an em dash.
    if (state && state->detail) {
        return ShownText::withHiddenShown(*state->detail);
    }
    return QStringLiteral("\u2014");
}

QString rememberedName(const std::optional<QString> &name)
{
    return name ? ShownText::oneLineShown(*name) : QStringLiteral("your host");
}

StatusLine statusLine(const StatusInputs &inputs)
{
    const ClientConnectionStatus &status = inputs.status;
    // Every non-idle kind returns from this switch. Connecting, connected and needsPairing
    // dereference status.host(), so those kinds must carry a host.
    switch (status.kind()) {
    case Kind::connecting:
        return {QStringLiteral("Connecting to %1\u2026").arg(status.host()->shownName()),
                QStringLiteral("wifi"), StatusTone::secondary};
    case Kind::connected:
        return {status.host()->shownName(), QStringLiteral("wifi"), StatusTone::green};
    case Kind::needsPairing:
        return {QStringLiteral("Pair with ") + status.host()->shownName(), QStringLiteral("key"),
                StatusTone::orange};
    case Kind::failed:
        return {status.failureText(), QStringLiteral("wifi.exclamationmark"), StatusTone::orange};
    case Kind::idle:
        break;
    }
    // Reached only while idle: offline outranks waiting for a remembered host, which outranks
    // plain "Not connected".
    if (inputs.isOffline) {
        return {QStringLiteral("Offline"), QStringLiteral("wifi.slash"), StatusTone::secondary};
    }
    if (inputs.isWaitingForRememberedHost) {
        const QString name = rememberedName(inputs.rememberedHostName);
        // For example, with no remembered name this reads "Looking for your host…", and once the
        // search is taking long, "Can't reach your host".
        return {inputs.searchIsTakingLong ? QStringLiteral("Can't reach ") + name
                                          : QStringLiteral("Looking for %1\u2026").arg(name),
                QStringLiteral("wifi.exclamationmark"), StatusTone::secondary};
    }
    return {QStringLiteral("Not connected"), QStringLiteral("wifi.slash"), StatusTone::secondary};
}

HostMark hostMark(const ClientConnectionStatus &status, const DiscoveredHost &host)
{
    // A row matches only when the status names a host equal to it by DiscoveredHost::operator==,
    // which compares every field.
    const bool thisHost = status.host() && *status.host() == host;
    switch (status.kind()) {
    case Kind::connecting:
        if (thisHost)
            return {HostMark::Kind::spinner, {}, StatusTone::secondary, {}};
        break;
    case Kind::connected:
        if (thisHost)
            return {HostMark::Kind::symbol,
                    QStringLiteral("checkmark.circle.fill"),
                    StatusTone::green,
                    {}};
        break;
    case Kind::needsPairing:
        if (thisHost)
            return {HostMark::Kind::symbol, QStringLiteral("key.fill"), StatusTone::orange, {}};
        break;
    // Unlike the other kinds, a failure marks every row, whichever host it concerns, with the
    // failure text as the row's help.
    case Kind::failed:
        return {HostMark::Kind::symbol, QStringLiteral("exclamationmark.triangle"),
                StatusTone::orange, status.failureText()};
    case Kind::idle:
        break;
    }
    return {HostMark::Kind::symbol, QStringLiteral("circle"), StatusTone::secondary, {}};
}

SearchNotice searchNotice(bool hostsEmpty, bool localNetworkBlocked, bool searchIsTakingLong)
{
    // Any listed host hides the notice. With none listed, a blocked local network outranks the
    // search's progress.
    if (!hostsEmpty) {
        return SearchNotice::none;
    }
    if (localNetworkBlocked) {
        return SearchNotice::blocked;
    }
    return searchIsTakingLong ? SearchNotice::takingLong : SearchNotice::searching;
}

NotConnectedCase notConnectedCase(bool isOffline, bool localNetworkBlocked,
                                  bool isWaitingForRememberedHost, bool searchIsTakingLong,
                                  bool showsHostList)
{
    if (isOffline) {
        return NotConnectedCase::offline;
    }
    // A blocked network skips both remembered-host cases and falls through to the list or to
    // nothing.
    if (!localNetworkBlocked && isWaitingForRememberedHost) {
        return searchIsTakingLong ? NotConnectedCase::cantReach : NotConnectedCase::lookingFor;
    }
    return showsHostList ? NotConnectedCase::hostList : NotConnectedCase::nothing;
}

RootParts rootParts(const ClientConnectionStatus &status, bool hasDeck, bool hasNotice,
                    qsizetype hostCount, bool canEdit)
{
    RootParts parts;
    // The header hides only when idle with no deck. A connecting status with no deck still shows
    // it.
    parts.header = !(status.kind() == Kind::idle && !hasDeck);
    // Pairing outranks the deck; with neither, main keeps its default, notConnected.
    if (status.kind() == Kind::needsPairing) {
        parts.main = RootParts::Main::pairing;
    } else if (hasDeck) {
        parts.main = RootParts::Main::deck;
    }
    parts.notice = hasNotice;
    // With hostsPartMinimum at 2, a single listed host gives no Hosts part.
    parts.hosts = hostCount >= hostsPartMinimum;
    // Editing needs a deck to edit, whatever canEdit says.
    parts.edit = canEdit && hasDeck;
    return parts;
}

QString noticeText(const QString &notice, const std::optional<RunNotice> &run)
{
    if (!run)
        return notice;
    // The output is trimmed first, so whitespace-only output counts as no reason. A successful run
    // with empty output reads "Done", then the title on the next line.
    const QString reason = ShownText::withHiddenShown(run->output.trimmed());
    const QString word = run->ok ? QStringLiteral("Done") : QStringLiteral("Failed");
    const QString outcome = reason.isEmpty() ? word : word + QStringLiteral(": ") + reason;
    return outcome + QLatin1Char('\n') + ShownText::oneLineShown(run->title);
}

int noticeLines(const std::optional<RunNotice> &run)
{
    constexpr int lines = 2;
    constexpr int failureLines = 6;
    // A failed run gets 6 lines for its reason. Anything else gets 2, including no run at all.
    return run && !run->ok ? failureLines : lines;
}

} // namespace Quorvel::RemoteViewRules
