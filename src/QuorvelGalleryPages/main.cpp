/*
 * Draws every registered gallery page to a PNG file in an output folder. main reads the pages from
 * GalleryRegistry in drawing order and keeps those of the chosen pass whose file name starts with
 * the given prefix. It hands each one to drawPage, which makes a fresh GallerySession and widget,
 * shows the widget and lets events settle, optionally shrinks it, then grabs and saves it. Each
 * failure is reported on stderr, and the exit status is 1 if any page failed.
 */
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelWidgets/ViewRules.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>

#include <memory>

using namespace Quorvel;

namespace {

// Room for a page's view to settle after it was laid out: a few turns of the event loop.
constexpr int settleRounds = 3;

// Draws one page; an empty text on success, else what went wrong.
QString drawPage(const GalleryPage &page, const QDir &out, GalleryTextSet textSet, bool smallest)
{
    GallerySession session(textSet);
    // Declared after the session, so on every early return the widget is destroyed before the
    // session drops the hosts and models it may still refer to.
    std::unique_ptr<QWidget> widget(page.make(session));
    if (!widget)
        return QStringLiteral("its state was not reached");
    // Shown (off screen) so that it lays out as in a window: a hidden widget gets its resize
    // events only when it is drawn, too late for views that fit their height to their width. A
    // page that goes on once shown is shown as a window, as it needs to be active.
    widget->setAttribute(Qt::WA_DontShowOnScreen, !page.then);
    // The first adjustSize gives the widget its size hint before it is shown. The second one,
    // after the events, picks up heights that changed once the width was known.
    widget->adjustSize();
    widget->show();
    for (int round = 0; round < settleRounds; ++round)
        QCoreApplication::processEvents();
    widget->adjustSize();
    QWidget *shown = widget.get();
    if (page.then) {
        // The returned window may be one opened over the shown widget and owned by it, so only
        // widget is owned here.
        shown = page.then(session, widget.get());
        if (!shown)
            return QStringLiteral("its state was not reached once shown");
        for (int round = 0; round < settleRounds; ++round)
            QCoreApplication::processEvents();
    }
    if (smallest) {
        // expandedTo takes the larger value in each dimension: a minimumSize of 400x0 and a hint
        // of 320x200 give 400x200.
        shown->resize(shown->minimumSize().expandedTo(shown->minimumSizeHint()));
        for (int round = 0; round < settleRounds; ++round)
            QCoreApplication::processEvents();
    }
    const QString path = out.filePath(page.fileName());
    if (!shown->grab().save(path))
        return QStringLiteral("the picture could not be written");
    // The view goes explicitly before endPage, so it is gone before the models and hosts it shows.
    // The session's destructor then finds nothing kept.
    widget.reset();
    session.endPage();
    // A file that was saved but has zero bytes still counts as a failure.
    return QFileInfo(path).size() > 0 ? QString() : QStringLiteral("the picture is empty");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    ViewRules::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws every view in each of its main states to OUT_DIR/<view>-<state>.png"));
    parser.addHelpOption();
    QCommandLineOption discovery(QStringLiteral("with-discovery"),
                                 QStringLiteral("Draw the pages that need the discovery service "
                                                "(run inside the mDNS sandbox)."));
    QCommandLineOption list(QStringLiteral("list"),
                            QStringLiteral("List the files of every page and exit."));
    QCommandLineOption text(QStringLiteral("text"),
                            QStringLiteral("The outside text pages show: ordinary (the default), "
                                           "long, markup or hidden."),
                            QStringLiteral("SET"), QStringLiteral("ordinary"));
    QCommandLineOption points(QStringLiteral("points"),
                              QStringLiteral("Draw in the application's font at this size (a "
                                             "desktop's larger font: 14)."),
                              QStringLiteral("N"));
    QCommandLineOption smallest(QStringLiteral("smallest"),
                                QStringLiteral("Draw each page at its smallest size."));
    QCommandLineOption only(QStringLiteral("only"),
                            QStringLiteral("Draw only the pages whose file name starts so."),
                            QStringLiteral("PREFIX"));
    parser.addOption(discovery);
    parser.addOption(list);
    parser.addOption(text);
    parser.addOption(points);
    parser.addOption(smallest);
    parser.addOption(only);
    parser.addPositionalArgument(QStringLiteral("OUT_DIR"), QStringLiteral("Where to write."));
    parser.process(app);

    QTextStream output(stdout);
    // Read before OUT_DIR is checked, so --list works without a folder.
    const QList<GalleryPage> pages = GalleryRegistry::pages();
    if (parser.isSet(list)) {
        for (const GalleryPage &page : pages)
            output << page.fileName() << '\n';
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        // showHelp prints the usage and ends the process with status 2.
        parser.showHelp(2);
    }
    QDir out(parser.positionalArguments().first());
    // Creates the folder and any missing parents. If that fails, no page is drawn.
    if (!out.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "gallery: cannot create " << out.path() << '\n';
        return 1;
    }
    GalleryTextSet textSet = GalleryTextSet::ordinary;
    // An unknown set name leaves ordinary in place without an error.
    for (const GalleryTextSet set : GalleryText::sets()) {
        if (GalleryText::nameOf(set) == parser.value(text))
            textSet = set;
    }
    // toInt gives 0 for a missing or non-numeric value, so the font changes only for a positive
    // number.
    if (const int size = parser.value(points).toInt(); size > 0) {
        QFont font = QApplication::font();
        font.setPointSize(size);
        QApplication::setFont(font);
    }
    const GalleryPass pass =
        parser.isSet(discovery) ? GalleryPass::withDiscovery : GalleryPass::withoutDiscovery;
    int failures = 0;
    for (const GalleryPage &page : pages) {
        // Without --only the prefix is empty, and every name starts with the empty string, so
        // every page of the pass is drawn.
        if (page.pass != pass || !page.fileName().startsWith(parser.value(only)))
            continue;
        const QString problem = drawPage(page, out, textSet, parser.isSet(smallest));
        if (problem.isEmpty()) {
            output << "wrote " << page.fileName() << Qt::endl;
        } else {
            ++failures;
            QTextStream(stderr) << "gallery: " << page.fileName() << ": " << problem << Qt::endl;
        }
    }
    return failures == 0 ? 0 : 1;
}
