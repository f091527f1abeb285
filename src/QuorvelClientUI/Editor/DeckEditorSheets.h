#pragma once

#include "QuorvelCore/Model/Control.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace Quorvel {

// The sheets open over the deck editor that its working copy must know of: the add-action
// sheet asked for, the whole deck as JSON, and any other sheet that edits rows in place (one
// action as JSON). While one that edits rows is open, a change on the host never replaces the
// rows underneath it.
class DeckEditorSheets : public QObject {
    Q_OBJECT

public:
    // A request to open the add-action sheet, with a ready-made action to start from.
    struct AddRequest {
        QUuid id;
        std::optional<Control> preset;
        friend bool operator==(const AddRequest &a, const AddRequest &b) = default;
    };

    using QObject::QObject;

    const std::optional<AddRequest> &addRequest() const { return m_addRequest; }
    // Asks for the add-action sheet, starting from preset when given; the sheet ends the request.
    void startAdding(const std::optional<Control> &preset = std::nullopt);
    void finishAdding();

    bool showDeckJSON() const { return m_showDeckJSON; }
    // Opens or closes the whole-deck sheet; answers whether it changed.
    bool setDeckJSONShown(bool shown);

    // A sheet that edits rows in place opened, or closed again.
    void sheetOpened();
    void sheetClosed();
    // A sheet that edits rows is open, the whole deck's included.
    bool editsRows() const { return m_openSheets > 0; }

signals:
    void changed();

private:
    std::optional<AddRequest> m_addRequest;
    bool m_showDeckJSON = false;
    int m_openSheets = 0;
};

} // namespace Quorvel
