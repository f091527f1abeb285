/*
 * Keeps at most one AddActionSheet in step with the model's current add request, running follow()
 * on each model change. With no request, any open sheet is rejected. A request with a new id
 * replaces the sheet; one with the same id is left alone. The sheet appends each chosen control to
 * the model, and when it finishes it ends the request if that request is still current, then emits
 * added with the id of the last row it appended.
 */
#include "QuorvelEditorViews/AddActionPresenter.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/AddActionSheet.h"

#include <memory>

namespace Quorvel {

AddActionPresenter::AddActionPresenter(DeckEditorModel &model, QWidget *window)
    : QObject(window), m_model(model), m_window(window)
{
    connect(&m_model, &DeckEditorModel::changed, this, &AddActionPresenter::follow);
    // Runs once straight away, so a request already pending when the presenter is made is shown.
    follow();
}

void AddActionPresenter::follow()
{
    const std::optional<DeckEditorSheets::AddRequest> &request = m_model.sheets().addRequest();
    if (!request) {
        m_shownRequest = QUuid();
        if (m_sheet)
            m_sheet->reject();
        return;
    }
    // Model changes that leave the same request in place must not reopen the sheet or lose what
    // the user entered.
    if (request->id == m_shownRequest)
        return;
    m_shownRequest = request->id;
    if (m_sheet)
        m_sheet->reject();
    std::vector<Control> existing;
    for (const EditableControl &row : m_model.items())
        existing.push_back(row.control);
    DeckEditorModel *model = &m_model;
    // Shared between the append callback and the finished handler. It stays null until a control
    // is appended, and holds the last row's id if several are.
    auto addedRow = std::make_shared<QUuid>();
    m_sheet = new AddActionSheet(
        m_model.client(), std::move(existing), request->preset, std::nullopt,
        [model, addedRow](const Control &control) {
            model->appendItem(control);
            *addedRow = model->items().last().id;
        },
        m_window);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = request->id;
    connect(m_sheet, &QDialog::finished, this, [this, id, addedRow] {
        const std::optional<DeckEditorSheets::AddRequest> &current = m_model.sheets().addRequest();
        // Ends only the request this sheet was opened for, so closing an old sheet never ends a
        // newer request.
        if (current && current->id == id)
            m_model.sheets().finishAdding();
        if (!addedRow->isNull())
            emit added(*addedRow);
    });
    m_sheet->open();
}

} // namespace Quorvel
