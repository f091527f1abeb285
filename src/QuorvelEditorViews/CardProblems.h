#pragma once

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace Quorvel {

// What is wrong with a card's action, one wrapped line with a warning sign each; hidden when
// nothing is.
class CardProblems : public QWidget {
    Q_OBJECT

public:
    explicit CardProblems(int spacing, QWidget *parent = nullptr);

    void setProblems(const QStringList &problems);

private:
    QVBoxLayout *m_layout;
};

} // namespace Quorvel
