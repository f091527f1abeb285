#pragma once

#include <QStringList>

#include <functional>

class QObject;

namespace Quorvel {

class ClientModel;

// The remote's lines of the diagnostic report, as things stand when it is asked for; answered
// once the keyring has said for which listed hosts a code is saved, even when the model is gone
// by then, unless context is.
void diagnosticSummary(const ClientModel &model, QObject *context,
                       std::function<void(QStringList)> onDone);

} // namespace Quorvel
