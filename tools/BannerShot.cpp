// SPDX-License-Identifier: GPL-3.0-or-later
// banner-shot: the banner strip as the window shows it, painted offscreen into a PNG.
//   banner-shot SERVICE_URL OUT.png [ARTIST...]
// With several artists their strips are stacked. Run with QT_SCALE_FACTOR=2 for the 2× picture.
#include "Application/AdView.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: banner-shot SERVICE_URL OUT.png [ARTIST...]\n");
        return 2;
    }
    UserDefaults::standardUserDefaults().setObjectForKey(arguments[1], QStringLiteral("ServiceURL"));
    QStringList artists = arguments.mid(3);
    if (artists.isEmpty())
        artists.append(QString()); // the default page

    QList<QImage> strips;
    for (const QString& artist : artists) {
        AdView banner;
        banner.resize(560, 80);
        banner.show();
        banner.startWebView();
        QEventLoop loop;
        QObject::connect(&banner, &AdView::webViewLoaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!artist.isEmpty())
            banner.setKeywords(artist);
        loop.exec();
        strips.append(banner.grab().toImage());
    }
    QImage sheet(strips.first().width(), strips.first().height() * int(strips.size()), QImage::Format_RGB32);
    sheet.setDevicePixelRatio(strips.first().devicePixelRatio());
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& strip : strips) {
        painter.drawImage(QPoint(0, y), strip);
        y += int(strip.height() / strip.devicePixelRatio());
    }
    painter.end();
    return sheet.save(arguments[2]) ? 0 : 1;
}
