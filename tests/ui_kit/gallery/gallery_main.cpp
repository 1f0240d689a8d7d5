// Renders every kit component in every state, light and dark, to PNG files for looking at the kit.
// Usage: tolvane-kit-gallery [output folder]  (default: kit-gallery/ in the working folder)
#include "ui_kit/gallery/kit_gallery.h"
#include "ui_support/widget_probe.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-gallery");
    QDir().mkpath(folder);
    QTextStream out(stdout);
    using tolvane::AppTheme;
    for (const auto& [theme, name] : {std::pair{AppTheme::Light, "light"}, std::pair{AppTheme::Dark, "dark"}}) {
        const QString suffix = QString::fromLatin1(name);
        std::unique_ptr<QWidget> gallery(tolvane::test::buildKitGallery(theme));
        gallery->show();
        const QString components = folder + QStringLiteral("/components-") + suffix + QStringLiteral(".png");
        const QImage page = tolvane::test::grabSettled(gallery.get());
        page.save(components);
        out << components << '\n';
        // The page in window-sized tiles, easier to look at than one tall picture.
        const int tile = 760;
        for (int top = 0, index = 1; top < page.height(); top += tile, ++index) {
            const QString file = folder + QStringLiteral("/components-%1-%2.png").arg(suffix).arg(index);
            page.copy(0, top, page.width(), std::min(tile, page.height() - top)).save(file);
        }
        const QString focus = folder + QStringLiteral("/focus-") + suffix + QStringLiteral(".png");
        tolvane::test::renderFocusSheet(theme).save(focus);
        out << focus << '\n';
        for (bool drawer : {true, false}) {
            std::unique_ptr<QWidget> scene(tolvane::test::buildModalScene(theme, drawer));
            scene->show();
            const QString file = folder + (drawer ? QStringLiteral("/drawer-") : QStringLiteral("/dialog-")) + suffix +
                                 QStringLiteral(".png");
            tolvane::test::grabSettled(scene.get()).save(file);
            out << file << '\n';
        }
    }
    return 0;
}
