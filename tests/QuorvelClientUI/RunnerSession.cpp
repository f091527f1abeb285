/*
 * Connects a client model to a RunnerHost and drives its deck editor. open stores the pairing code
 * under the runner's stable key, connects, and waits for editing rights. It then shows the editor
 * and waits for its deck, returning false at the first step that fails or takes longer than
 * limitMs.
 */
#include "RunnerSession.h"

namespace Quorvel::ClientTest {

RunnerSession::RunnerSession(ClientTimings timings)
    : model("Remote", KeychainTokenStore(), false, timings)
{}

bool RunnerSession::open(RunnerHost &runner)
{
    const std::optional<DiscoveredHost> host = runner.listing();
    if (!host || !Keyring().save(firstCode(), host->stableKey()))
        return false;
    model.connectTo(*host);
    if (!QTest::qWaitFor([this] { return model.session().canEditDeck(); }, RunnerHost::limitMs))
        return false;
    editor.appear();
    return QTest::qWaitFor([this] { return editor.hasDeck(); }, RunnerHost::limitMs);
}

void RunnerSession::retitle(int index, const QString &title)
{
    // Edits a copy of the item's control and writes it back by the item's id; index must be in
    // range.
    Control control = editor.items().at(index).control;
    control.title = title;
    editor.setControl(editor.items().at(index).id, control);
}

} // namespace Quorvel::ClientTest
