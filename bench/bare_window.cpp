// A Qt program that shows one window and does nothing else: the least any Qt program with a window
// pays to start and to stay, which app_bench sets the program's start and memory against. It
// says "shown" on its standard error once the window has painted, then waits to be ended.

#include <QApplication>
#include <QLabel>

#include <cstdio>

namespace {

class ShownLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_told)
            return;
        m_told = true;
        std::fprintf(stderr, "shown\n");
        std::fflush(stderr);
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ShownLabel window(QStringLiteral("Quorvel"));
    window.show();
    return QApplication::exec();
}
