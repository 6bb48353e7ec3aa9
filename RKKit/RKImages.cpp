// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKImages.h"

#include "Platform/LoggingCategories.h"

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>

namespace {

int renderings = 0;

// Whole device pixels that hold a logical length at a ratio; a hair of rounding error does not
// add a pixel.
int devicePixels(qreal logical, qreal ratio)
{
    // Rounds up to cover the whole logical length, but subtracts a hair first so float noise stays
    // out: 10 × 1.5 = 15 gives 15 pixels, 10.2 × 1.5 = 15.3 gives 16. At least 1, so an empty side
    // still yields a one-pixel image.
    return std::max(1, int(std::ceil(logical * ratio - 1e-6)));
}

} // namespace

// Shared by every copy through m_data, so a rendering made through any copy is found by all of
// them, even though the methods that add it are const.
struct RKImage::Data {
    QSizeF size;
    DrawFunction draw;
    QList<QImage> representations;
};

RKImage::RKImage(const QSizeF& size, DrawFunction draw)
    : m_data(std::make_shared<Data>(Data{size, std::move(draw), {}}))
{
}

// A null bitmap leaves m_data empty, giving the null picture. The converted pixels are both what
// the draw function scales from and the first representation, so the bitmap's own ratio is never
// rendered again.
RKImage::RKImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_data = std::make_shared<Data>(Data{source.deviceIndependentSize(), [source](QPainter& painter, const QSizeF& size) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), size), source);
    }, {source}});
}

QSizeF RKImage::size() const
{
    return m_data ? m_data->size : QSizeF();
}

QImage RKImage::imageForDevicePixelRatio(qreal ratio) const
{
    if (!m_data)
        return {};
    // The negated test also catches NaN, which would fail "ratio > 0" and otherwise reach the
    // pixel arithmetic.
    if (!(ratio > 0))
        ratio = 1;
    // For example, a 16 × 16 picture at ratio 1.5 needs 24 × 24 pixels.
    const QSize pixels(devicePixels(m_data->size.width(), ratio), devicePixels(m_data->size.height(), ratio));
    for (const QImage& made : m_data->representations) {
        // Pixels offered through addRepresentation are reused only when both their size and their
        // ratio match what this ratio needs.
        if (made.size() == pixels && qFuzzyCompare(made.devicePixelRatio(), ratio))
            return made;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The painter is scoped so it has finished with the image before the image is stored and
        // returned.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        m_data->draw(painter, m_data->size);
    }
    ++renderings;
    m_data->representations.append(image);
    return image;
}

const QList<QImage>& RKImage::representations() const
{
    static const QList<QImage> none;
    return m_data ? m_data->representations : none;
}

void RKImage::addRepresentation(const QImage& pixels)
{
    if (m_data && !pixels.isNull())
        m_data->representations.append(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void RKImage::drawAtPoint(QPainter& painter, const QPointF& point, QPainter::CompositionMode operation, qreal opacity) const
{
    if (!m_data)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage pixels = imageForDevicePixelRatio(ratio);
    // On a whole device pixel, so the rendering is copied one to one and stays sharp.
    const QPointF onPixel(std::round(point.x() * ratio) / ratio, std::round(point.y() * ratio) / ratio);
    painter.save();
    painter.setCompositionMode(operation);
    // Multiplies rather than replaces, so an opacity already set on the painter still applies;
    // save and restore undo this and the composition mode.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(onPixel, pixels);
    painter.restore();
}

void RKImage::drawInRect(QPainter& painter, const QRectF& rect, QPainter::CompositionMode operation, qreal opacity) const
{
    if (!m_data)
        return;
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rendered for the pixels the rectangle covers, so a picture drawn larger stays sharp.
    const qreal scale = std::max(rect.width() / m_data->size.width(), rect.height() / m_data->size.height());
    painter.drawImage(rect, imageForDevicePixelRatio(std::max(1.0, std::ceil(ratio * scale))));
    painter.restore();
}

void RKImage::renderInRect(QPainter& painter, const QRectF& rect) const
{
    // An empty size returns early; otherwise the scale factors below would divide by zero.
    if (!m_data || m_data->size.isEmpty())
        return;
    painter.save();
    painter.translate(rect.topLeft());
    // The draw function only knows its own logical size, so the painter maps that size onto the
    // rectangle, each axis independently.
    painter.scale(rect.width() / m_data->size.width(), rect.height() / m_data->size.height());
    m_data->draw(painter, m_data->size);
    painter.restore();
}

int RKImage::renderCount()
{
    return renderings;
}

namespace {

RKImage loadNamed(const QString& name)
{
    const QString path = QStringLiteral(":/images/%1.svg").arg(name);
    if (!QFile::exists(path)) {
        qCWarning(lcImages) << "no picture named" << name;
        return {};
    }
    return RKImages::imageWithSVGFile(path);
}

} // namespace

RKImage RKImages::imageWithSVGFile(const QString& path)
{
    // Held in a shared pointer so every copy of the returned picture's draw function uses one
    // parsed renderer.
    auto renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer->isValid()) {
        qCWarning(lcImages) << "cannot read the picture" << path;
        return {};
    }
    return RKImage(renderer->defaultSize(), [renderer](QPainter& painter, const QSizeF& size) {
        renderer->render(&painter, QRectF(QPointF(0, 0), size));
    });
}

RKImage RKImages::imageNamed(const QString& name)
{
    // Caching null pictures for unknown names means the warning in loadNamed is logged only once
    // per name.
    static QHash<QString, RKImage> cache; // unknown names too, as null pictures
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(name, loadNamed(name));
}

RKImage RKImages::imageScaledInto(const RKImage& source, QSizeF size, qreal opacity)
{
    return RKImage(size, [source, opacity](QPainter& painter, const QSizeF& target) {
        if (source.isNull())
            return;
        // Opacity applies to the whole picture at once, not to each of its overlapping shapes.
        if (opacity < 1.0) {
            // The layer is sized in device pixels at the painter's ratio, so the faded picture is
            // as sharp as drawing directly.
            const qreal ratio = painter.device()->devicePixelRatioF();
            QImage layer(QSize(int(std::ceil(target.width() * ratio)), int(std::ceil(target.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(ratio);
            layer.fill(Qt::transparent);
            QPainter layerPainter(&layer);
            layerPainter.setRenderHints(painter.renderHints());
            source.renderInRect(layerPainter, QRectF(QPointF(0, 0), target));
            layerPainter.end();
            // The layer is composited once at the given opacity, so shapes inside the source that
            // overlap do not show through one another.
            painter.setOpacity(opacity);
            painter.drawImage(QPointF(0, 0), layer);
            return;
        }
        source.renderInRect(painter, QRectF(QPointF(0, 0), target));
    });
}

namespace {

class ImageIconEngine final : public QIconEngine {
public:
    explicit ImageIconEngine(RKImage image)
        : m_image(std::move(image))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Only the Disabled mode changes the drawing; 0.4 is the fade applied to the whole picture
        // through imageScaledInto.
        if (mode == QIcon::Disabled)
            RKImages::imageScaledInto(m_image, rect.size(), 0.4).renderInRect(*painter, rect); // faded as a whole
        else
            m_image.renderInRect(*painter, rect);
        painter->restore();
    }

    // The size is in device pixels: the icon asks for size × ratio and sets the ratio on the
    // pixmap itself.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // No device pixel ratio is set on these pixels, so one logical unit of the requested
        // rectangle is one pixel here.
        QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        QPainter painter(&pixels);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(std::move(pixels));
    }

    // Any size is honoured because the picture is drawn afresh to fill it, stretched per axis by
    // renderInRect.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone holds a copy of the RKImage, which shares its Data, so it uses the same draw
    // function and renderings.
    QIconEngine* clone() const override { return new ImageIconEngine(m_image); }
    QString key() const override { return QStringLiteral("RKImage"); }

private:
    RKImage m_image;
};

} // namespace

QIcon RKImages::icon(const RKImage& image)
{
    // A null picture gives a null QIcon rather than an icon engine that would draw nothing.
    return image.isNull() ? QIcon() : QIcon(new ImageIconEngine(image));
}
