#pragma once

#include "Platform/Session/ApplicationCalls.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace Quorvel {

// What one start of the program asks for: windows to open and links to follow. Read from the
// command line of the copy that runs, or passed on by a later copy (or a desktop launcher)
// through org.freedesktop.Application, where each window is an action and the links are opened
// URIs.
struct LaunchRequest {
    static constexpr char showOnboardingArgument[] = "--show-onboarding";
    // Any text may follow; it is not read: the settings open on their own first tab.
    static constexpr char settingsTabPrefix[] = "--settings-tab=";
    // The same word without the sign names no tab and opens nothing; the start goes on.
    static constexpr char settingsTabWithoutValue[] = "--settings-tab";
    static constexpr char openDeckEditorArgument[] = "--open-deck-editor";
    static constexpr char linkScheme[] = "quorvel";

    // The action names on the bus.
    static constexpr char showOnboardingAction[] = "show-onboarding";
    static constexpr char showSettingsAction[] = "show-settings";
    static constexpr char openDeckEditorAction[] = "open-deck-editor";
    // Platform data that carries the process that asked, for the link handler.
    static constexpr char senderProcessKey[] = "quorvel-sender-pid";

    bool showOnboarding = false;
    bool showSettings = false;
    bool openDeckEditor = false;
    QList<QUrl> links;
    // The process that asked (the one that started this copy, or the copy that passed it on).
    std::optional<qint64> senderProcess;

    // The arguments after the program's name. Options it does not know are left to CommandLine;
    // any other argument that is not a link of this program is logged and ignored.
    static LaunchRequest fromArguments(const QStringList &arguments);
    // A link handed over as text, on the command line or by the desktop: read as Qt reads a link
    // it is given (a blank in an action's name stays a blank, as the desktop passes it on). Text of
    // this program's scheme that does not read as a link at all is still kept, as the link
    // "quorvel:" followed by the rest of the text, so that the link handler tells the user it
    // doesn't know it. Any other text is no link of this program (none, logged).
    static std::optional<QUrl> linkFrom(const QString &text);

    // Whether it asks for anything beyond bringing the program forward.
    bool asksForMore() const
    {
        return showOnboarding || showSettings || openDeckEditor || !links.isEmpty();
    }
    QVariantMap platformData() const;

    // The calls that pass the request to the copy that runs.
    ApplicationCalls calls() const;

    friend bool operator==(const LaunchRequest &, const LaunchRequest &) = default;
};

} // namespace Quorvel
