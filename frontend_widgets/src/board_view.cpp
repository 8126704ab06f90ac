/*
 * A widget that holds its picture in an off-screen QImage drawn on by the kernel through a
 * PainterSurface, and copies it to the screen on each paint event. OpenContext and CloseContext
 * bracket every kernel drawing into that image. Repaint either shows the kernel's cached copy of
 * the last view or draws everything anew: background, design, grid and markers, polling F10
 * between steps and keeping a fresh cached copy afterwards. The rubber band and crosshair are
 * exclusive-or overlays drawn straight onto the image, so drawing one a second time removes it.
 * Pointer moves and releases go to the installed handler, and resizes or view changes mark the
 * picture for a full redraw.
 */
#include "qor/widgets/board_view.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "qor/frontend/localization.h"
#include "qor/kernel/surface.h"
#include "qor/platform/units.h"
#include "qor/widgets/board_view_handler.h"
#include "qor/widgets/painter_surface.h"

namespace qor::widgets {

using frontend::LocalText;

namespace {

constexpr int32_t kDatumSide = 62 * units::kUnitsPerMil;  // the datum marks: 0.062 inch squares
// Half the side, so that each datum square is centred on its point.
constexpr int32_t kDatumHalf = kDatumSide / 2;
constexpr int32_t kOutlineColour = 93;
constexpr int32_t kRatsnestColour = 66;
constexpr int32_t kBackgroundColour = 223;
// Palette index; in monochrome it fills the background while the outline uses 0 over it.
constexpr int32_t kWhite = 15;
constexpr int kSmallCross = 16;  // pixels each way

}  // namespace

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
    // The raw pointer is taken before the unique_ptr is moved into attachSurface at the end, and
    // the callbacks reach the surface through it.
    auto surface = std::make_unique<PainterSurface>();
    surfaceObject_ = surface.get();
    // The kernel's picture calls keep copies of the picture under handles of our own.
    surfaceObject_->onCopyPicture = [this] {
        // Each copy gets the next handle, so repeated copies never share one.
        const int32_t handle = nextPicture_++;
        pictures_[handle] = image_;  // shared until either is drawn on
        return handle;
    };
    surfaceObject_->onShowPicture = [this](int32_t handle) {
        const auto it = pictures_.find(handle);
        // A kept picture whose size differs from the current image is refused, so a picture taken
        // before a resize is never shown.
        if (it == pictures_.end() || it->second.size() != image_.size()) return false;
        image_ = it->second;
        update();
        return true;
    };
    // Erasing an unknown handle leaves the map unchanged.
    surfaceObject_->onDeletePicture = [this](int32_t handle) { pictures_.erase(handle); };
    surfaceObject_->onCopyToClipboard = [this](int32_t left, int32_t top, int32_t right,
                                               int32_t bottom) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The corners may come in either order and are inclusive: (300,200) and (100,50) give a
        // 201 by 151 rectangle at 100,50, cut to the image.
        const QRect r =
            QRect(QPoint(left, top), QPoint(right, bottom)).normalized() & image_.rect();
        if (!clipboard || r.isEmpty()) return false;
        // picture() leaves out the rubber band and crosshair.
        clipboard->setImage(picture().copy(r));
        return true;
    };
    setObjectName("ViewPicture");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = kernel::attachSurface(std::move(surface));
}

// Open contexts are closed before the cached view and the surface they belong to are deleted.
BoardView::~BoardView() {
    while (contextDepth_ > 0) CloseContext();
    if (cachedView_) G_DeleteObject(cachedView_);
    if (surface_) G_DeleteSurface(surface_);
}

bool BoardView::busy() const {
    const int32_t* word = E_SysTable(K_SYSTABLE_BUSY);
    // Without the system table the view counts as not busy.
    return word && word[0] != 0;
}

// ---- view transform -----------------------------------------------------------------------------

bool BoardView::ReadBoardExtent() {
    KRect r{};
    frontend::BoardExtent& e = state_.extent;
    // Valid only when the outline's frame is found and has positive width and height, with y
    // growing upward (top above bottom).
    e.valid = T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &r) != 0 &&
              r.right > r.left && r.top > r.bottom;
    // On failure only the flag changes; the old coordinates stay in the extent.
    if (e.valid) e = {r.left, r.bottom, r.right, r.top, true};
    return e.valid;
}

void BoardView::ZoomToBoard() {
    if (!ReadBoardExtent()) return;
    const frontend::BoardExtent& e = state_.extent;
    // Design units per pixel needed in the tighter direction: a 100000-unit-wide board on a
    // 1000-pixel area gives 100, so zoom 735; a ratio of 1 or less gives zoom 1.
    const double ratio =
        std::max(e.width() / std::max(1, width()), e.height() / std::max(1, height()));
    state_.setZoom(ratio <= 1 ? 1 : static_cast<int32_t>(ratio) + 635);
    // Sums are taken in double so two large coordinates cannot overflow.
    state_.setOrigin((double(e.left) + e.right) / 2, (double(e.bottom) + e.top) / 2);
    // The cached kernel view is dropped so the next Repaint draws the new zoom.
    Invalidate();
}

void BoardView::CentreOn(double x, double y) {
    state_.setOrigin(x, y);
    Invalidate();
}

void BoardView::ZoomToBox(double width, double height, double x, double y) {
    // fabs lets the box be dragged in any direction; a 20000 by 5000 box on an 800 by 600 area
    // gives max(25, 8.3), so zoom 25, never below 1.
    const double ratio = std::max(std::fabs(width) / std::max(1, this->width()),
                                  std::fabs(height) / std::max(1, this->height()));
    state_.setZoom(static_cast<int32_t>(std::max(1.0, ratio)));
    CentreOn(x, y);
}

QPointF BoardView::DesignPoint(QPointF pixel) const {
    const auto p = state_.DesignPoint(pixel.x(), pixel.y(), width(), height());
    return {p.first, p.second};
}

QPointF BoardView::PixelOf(double x, double y) const {
    const auto p = state_.PixelOf(x, y, width(), height());
    return {p.first, p.second};
}

void BoardView::ClearOperation() {
    HideRubberBand();
    state_.operation = frontend::kOperationIdle;
    state_.boxRequest = frontend::BoxRequest::None;
}

// ---- contexts -----------------------------------------------------------------------------------

void BoardView::ensureImage() {
    // At least 1 by 1, so an area with no size still gets a valid image.
    const QSize s(std::max(1, width()), std::max(1, height()));
    // Not reallocated while a painter is open on it, since that painter still holds the old image.
    if (image_.size() == s || painter_) return;  // a picture being drawn keeps its size
    image_ = QImage(s, QImage::Format_RGB32);
    image_.fill(Qt::black);
    imageDirty_ = true;
    // A new image carries no overlays, so none must be taken away later.
    bandShown_ = crossShown_ = false;
}

void BoardView::OpenContext(bool printing) {
    while (contextDepth_ > 0) CloseContext();
    ensureImage();
    painter_ = std::make_unique<QPainter>(&image_);
    surfaceObject_->setPainter(painter_.get());
    // The kernel's view: zoom, image size in pixels, origin rounded to whole units, and the
    // context flags for screen or printer.
    const KViewRecord view{state_.zoom(),
                           image_.width(),
                           image_.height(),
                           static_cast<int32_t>(std::lround(state_.originX())),
                           static_cast<int32_t>(std::lround(state_.originY())),
                           state_.ContextFlags(printing)};
    G_OpenDC(surface_, &view);
    G_SetDrawMode(view.drawFlags);
    ++contextDepth_;
    // Counts every context opened, not only the open ones.
    ++drawingSteps_;
}

void BoardView::CloseContext() {
    // The depth never goes below 0, but G_CloseDC is still called once per call.
    contextDepth_ = std::max(0, contextDepth_ - 1);
    G_CloseDC();
    surfaceObject_->setPainter(nullptr);
    painter_.reset();
    update();
}

// The kernel has one drawing context for the whole process (shared by both analyzers' libraries):
// while another drawing area draws into it (and lets events run to poll the cancel key), this
// one draws once that has finished.
bool BoardView::anotherViewDraws() const {
    const int32_t open = G_ContextSurface();
    // A zero result or this view's own surface means the context is free.
    return open != 0 && open != surface_;
}

void BoardView::DrawingStep(const std::function<void()>& draw) {
    if (anotherViewDraws()) {
        // Retried on each later pass of the event loop until the other view finishes; the draw
        // function is copied into the retry.
        QTimer::singleShot(0, this, [this, draw] { DrawingStep(draw); });
        return;
    }
    OpenContext();
    draw();
    CloseContext();
}

// ---- repaint ------------------------------------------------------------------------------------

void BoardView::Invalidate() {
    if (cachedView_) G_DeleteObject(cachedView_);
    cachedView_ = 0;
}

void BoardView::Repaint() {
    // Emitted even when the repaint is deferred or answered from the cache.
    emit activity();
    if (repainting_) {
        // Asked for while drawing (an event run while the cancel key is polled): once more after.
        repaintAgain_ = true;
        return;
    }
    if (anotherViewDraws()) {
        QTimer::singleShot(0, this, [this] { Repaint(); });
        return;
    }
    ensureImage();
    const QPoint place = mapToGlobal(QPoint(0, 0));
    // The cached picture, unless the window lay partly off the screen and has moved since; the
    // kernel refuses it when the area has changed size.
    if (cachedView_ && !(cachedPartlyOff_ && place != cachedPlace_) && G_DispView(cachedView_)) {
        bandShown_ = crossShown_ = false;
        ++repaints_;
        update();
        emit pictureReplaced();
        return;
    }
    while (contextDepth_ > 0) CloseContext();
    // While busy nothing is drawn and imageDirty_ stays as it was, so a later paint event tries
    // again.
    if (busy()) return;
    repainting_ = true;
    ++repaints_;
    ++fullDraws_;
    // The whole image is cleared first, which also removes any overlays, hence the two flags
    // below.
    image_.fill(PaletteColour(state_.monochrome() ? kWhite : G_BackgroundColor()));
    bandShown_ = crossShown_ = false;
    layers_.WriteToKernel();
    emit messageChanged(QString::fromStdString(LocalText("Redraw in progress....", 991097)));
    if (G_ThickPenCount() > 32) G_FreeThickPen(0, 0);
    // The state may change zoom or origin to fit the area; listeners then update the zoom box.
    if (state_.Clamp(image_.width(), image_.height())) emit zoomClamped();
    frontend::CancelRequested(cancelKey_);  // a key pressed before the drawing does not count
    state_.cancelled = false;

    OpenContext();
    DrawPicture(false);
    // Starts as the chosen step, so without a grid no adjustment is reported.
    int32_t usedStep = state_.gridStep;
    if (state_.gridOn && !state_.cancelled) usedStep = DrawGridNow();
    // Markers are drawn in exclusive-or after the design, so they stay visible over it.
    for (int i = 0; i < 4; ++i)
        if (state_.markers[static_cast<size_t>(i)].shown) DrawMarker(i);
    CloseContext();

    std::string message;
    if (state_.cancelled) {
        message = LocalText(" Redraw Cancelled <F10>", 991096);
        emit beepRequested();
    } else if (state_.gridOn && usedStep > 0 && usedStep != state_.gridStep) {
        emit beepRequested();
        message = LocalText("Selected grid cannot be displayed in current precision. Grid adjusted",
                            991455);
        state_.gridStep = usedStep;
        emit gridAdjusted(usedStep);
    }
    emit messageChanged(QString::fromStdString(message));

    Invalidate();
    // Kept only after a complete drawing, including a cancelled one, for the next Repaint to show
    // without drawing.
    cachedView_ = G_CopyView();
    cachedPlace_ = place;
    const QScreen* screen = this->screen();
    // Partly off when the screen's rectangle does not hold the whole widget at its global place.
    cachedPartlyOff_ = screen && !screen->geometry().contains(QRect(place, size()));
    imageDirty_ = false;
    repainting_ = false;
    update();
    emit pictureDrawn();
    emit pictureReplaced();
    // A request that came in during the drawing is served now, from scratch rather than the cache
    // just made.
    if (repaintAgain_) {
        repaintAgain_ = false;
        Invalidate();
        Repaint();
    }
}

bool BoardView::cancelNow() {
    // Once cancelled, every later poll in the same drawing answers true at once.
    if (state_.cancelled) return true;
    // The key is polled: let its events arrive (the window takes only F10 while drawing); not
    // inside a paint event, whose painting must not be interrupted.
    if (!inPaintEvent_) QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    // Emitted on each poll, whether or not events were processed.
    emit cancelPolled();
    const bool cancel = frontend::CancelRequested(cancelKey_);
    if (cancel) state_.cancelled = true;
    return cancel;
}

void BoardView::DrawPicture(bool printing) {
    const int s = state_.displayState;
    const int32_t flags = state_.ContextFlags(printing);
    // States 1 to 3 draw the analysis first, through the signal, and the design over it; state 4
    // draws the design first and the analysis and labels on top.
    if (s >= 1 && s <= 3) {
        G_SetDrawMode(frontend::kDrawing);
        G_SetStyle(16);
        emit drawingAnalysis(s);
        G_SetDrawMode(flags);
        drawDesign(printing);
    } else if (s == 4) {
        drawDesign(printing);
        if (cancelNow()) return;
        G_SetColor(state_.monochrome() ? 0 : kWhite);
        emit drawingAnalysis(s);
        // The labels' mask depends on whether the window is the EM one or the thermal one.
        T_DrawLayoutAllTexts(state_.em() ? K_MASK_EM_LABEL : K_MASK_THERMAL_LABEL);
        G_SetDrawMode(flags);
        G_SetStyle(16);
    } else {
        drawDesign(printing);
    }
}

void BoardView::drawDesign(bool printing) {
    const bool mono = state_.monochrome();
    const int32_t flags = state_.ContextFlags(printing);
    // Order: background, outline and datum marks, layers, nodes, ratsnest, with a cancel poll
    // between steps.
    if (cancelNow()) return;
    // The colour maps of display states 1 to 3 lie under the design: no background over them.
    const bool colourMap = state_.displayState >= 1 && state_.displayState <= 3;
    // The background rectangle spans the whole design limit each way, so it covers any view; the
    // printer gets none.
    if (!printing && !colourMap) {
        G_SetStyle(2);
        G_SetColor(mono ? kWhite : kBackgroundColour);
        G_Rectangle(-kDesignLimitUnits, -kDesignLimitUnits, 2 * kDesignLimitUnits,
                    2 * kDesignLimitUnits, 0);
    }
    if (cancelNow()) return;
    const uint32_t mask = frontend::KernelLayerMask();
    G_SetStyle(0);
    G_SetColor(mono ? 0 : kOutlineColour);
    // Layer bit 1 is added while the outline is drawn and the saved mask is put back afterwards.
    frontend::SetKernelLayerMask(mask | 1u);
    // The outline in exclusive-or; in monochrome (black on white) exclusive-or would leave black
    // invisible, so it is drawn plainly there.
    G_SetDrawMode(mono ? flags : flags | frontend::kDrawXorBits);
    T_DrawAllRecords(-1, 1);
    if (!cancelNow()) {
        G_SetWidth(1);
        KTraceRecord outline{};
        KTracePoint first{};
        // Datum marks only when the outline trace does not carry the no-datum flag and its first
        // point can be read.
        if (T_ReadTrace(-1, &outline) && !(outline.flags & K_TRACE_NO_DATUM) &&
            T_ReadRecord(-1, 1, &first)) {
            G_Rectangle(first.x - kDatumHalf, first.y - kDatumHalf, kDatumSide, kDatumSide, 0);
            // Half the side times √2: with a 31-mil half side that is about 43.8 mils, so the
            // square at the board's bottom-left corner drawn with angle 45000 sits below the
            // extent.
            const auto below = static_cast<int32_t>(std::lround(std::sqrt(2.0) * kDatumHalf));
            G_Rectangle(state_.extent.left, state_.extent.bottom - below, kDatumSide, kDatumSide,
                        45000);
        }
    }
    frontend::SetKernelLayerMask(mask);
    G_SetDrawMode(flags);
    if (cancelNow()) return;
    drawLayers();
    if (cancelNow()) return;
    if (state_.nodes) N_DrawAllNodes(1);
    if (cancelNow()) return;
    if (state_.ratsnest) {
        G_SetColor(kRatsnestColour);
        const int32_t nets = DB_NetMap();
        int32_t cursor = OM_GetFirst(nets);
        // Walks the net map until the search returns 0, polling cancel after each net.
        for (int32_t net; (net = OM_SearchMask(nets, &cursor, 1, 1)) != 0;) {
            N_DrawNetRatsnest(net);
            if (cancelNow()) return;
        }
    }
}

void BoardView::drawLayers() {
    const uint32_t saved = frontend::KernelLayerMask();
    // One pass per mask from LayerPasses, in the order it gives for the active layer, layer order
    // and mirroring.
    for (uint32_t pass :
         frontend::LayerPasses(saved, DB_ActiveLayer(), state_.layerOrder, state_.mirrored())) {
        // break, not return, so the saved mask is always restored below.
        if (cancelNow()) break;
        frontend::SetKernelLayerMask(pass);
        if (state_.copper && symbols_.copper) S_DrawSymbol(symbols_.copper, -1, -1);
        if (state_.notes && symbols_.notes) S_DrawSymbol(symbols_.notes, -1, -1);
        if (state_.dimensions && symbols_.dimensions) S_DrawSymbol(symbols_.dimensions, -1, -1);
        L_DrawAllComponents(1);
        T_DrawAllTraceMask(1, 1);
        V_DrawAllVias(1);
        T_DrawLayoutAllTexts(1);
    }
    frontend::SetKernelLayerMask(saved);
}

int32_t BoardView::DrawGridNow() {
    const KRect pixels{0, 0, image_.width(), image_.height()};
    const int32_t flags = G_GetDrawMode();
    // Exclusive-or, so the grid shows over any colour; the previous mode is put back after.
    G_SetDrawMode(flags | frontend::kDrawXorBits);
    // Returns the step the kernel actually used, which Repaint compares with the one asked for.
    const int32_t used = G_DrawGrid(&pixels, state_.gridStep, 1);
    G_SetDrawMode(flags);
    return used;
}

void BoardView::DrawMarker(int index) {
    const frontend::Marker& m = state_.markers.at(static_cast<size_t>(index));
    const int32_t flags = G_GetDrawMode();
    // Sizes are multiplied by the zoom, design units per pixel as in ZoomToBox, so a marker keeps
    // its size in pixels: a 4-pixel circle at any zoom.
    const int32_t z = state_.zoom();
    const auto x = static_cast<int32_t>(std::lround(m.x));
    const auto y = static_cast<int32_t>(std::lround(m.y));
    G_SetDrawMode(flags | frontend::kDrawXorBits);
    G_SetColor(kWhite);
    if (index == frontend::kRefPointMarker) {
        G_SetStyle(0);
        G_Circle(x, y, 4 * z);
        G_Line(x - 8 * z, y, x + 8 * z, y);
        G_Line(x, y - 8 * z, x, y + 8 * z);
    } else {
        // Index 0 and 1 pass their own number, any other index passes 2.
        G_Triangle(x, y, 8 * z, index == 0 ? 0 : index == 1 ? 1 : 2);
    }
    G_SetDrawMode(flags);
}

// ---- overlays -----------------------------------------------------------------------------------

void BoardView::drawRubberBand(QImage& target) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    // The ends are kept as design points and turned into pixels at each drawing.
    const QPointF a = PixelOf(bandFrom_.x(), bandFrom_.y()), b = PixelOf(bandTo_.x(), bandTo_.y());
    if (bandBox_) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(a, b).normalized());
    } else {
        p.drawLine(a, b);
    }
    update();
}

void BoardView::ShowRubberBand(QPointF from, QPointF to, bool box) {
    // Ignored while a kernel context draws into the image, whose painter would clash with this
    // one.
    if (painter_) return;
    ensureImage();
    if (bandShown_) drawRubberBand(image_);  // takes the old one away
    bandFrom_ = from;
    bandTo_ = to;
    bandBox_ = box;
    drawRubberBand(image_);
    bandShown_ = true;
}

void BoardView::HideRubberBand() {
    if (!bandShown_ || painter_) return;
    drawRubberBand(image_);
    bandShown_ = false;
}

void BoardView::drawCrosshair(QImage& target) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    // Drawn with the arm it was shown with, so that the second drawing takes it away.
    const int arm = crossArm_;
    if (state_.fullCrosshair) {
        p.drawLine(0, crossAt_.y(), target.width(), crossAt_.y());
        p.drawLine(crossAt_.x(), 0, crossAt_.x(), target.height());
    } else {
        p.drawLine(crossAt_.x() - arm, crossAt_.y(), crossAt_.x() + arm, crossAt_.y());
        p.drawLine(crossAt_.x(), crossAt_.y() - arm, crossAt_.x(), crossAt_.y() + arm);
    }
    update();
}

void BoardView::ShowCrosshair(QPoint at) {
    if (painter_) return;
    ensureImage();
    if (crossShown_) drawCrosshair(image_);
    crossAt_ = at;
    // The arm is 8 pixels while an operation is under way and 16 otherwise.
    crossArm_ = state_.operation != 0 ? kSmallCross / 2 : kSmallCross;
    drawCrosshair(image_);
    crossShown_ = true;
}

void BoardView::HideCrosshair() {
    if (!crossShown_ || painter_) return;
    drawCrosshair(image_);
    crossShown_ = false;
}

QImage BoardView::picture() const {
    // Without overlays the image itself is returned; otherwise a copy with them drawn once more,
    // which removes them.
    if (!bandShown_ && !crossShown_) return image_;
    // The overlays drawn once more in exclusive-or leave the picture without them.
    QImage clean = image_.copy();
    auto* self = const_cast<BoardView*>(this);
    if (bandShown_) self->drawRubberBand(clean);
    if (crossShown_) self->drawCrosshair(clean);
    return clean;
}

// ---- events -------------------------------------------------------------------------------------

void BoardView::paintEvent(QPaintEvent*) {
    ensureImage();
    // A dirty picture is redrawn from the paint event unless a drawing is already under way or the
    // widget is disabled.
    if (imageDirty_ && !repainting_ && isEnabled()) {
        if (anotherViewDraws()) {
            QTimer::singleShot(0, this, [this] { update(); });  // shown once the other is done
        } else {
            // Marks the paint event so cancelNow does not process events inside it.
            inPaintEvent_ = true;
            Repaint();
            inPaintEvent_ = false;
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void BoardView::mouseMoveEvent(QMouseEvent* event) {
    // Moves are dropped while drawing or busy; releases only while drawing.
    if (repainting_ || busy()) return;
    pointerModifiers_ = event->modifiers();
    if (handler_) handler_->ViewPointerMoved(event->position().toPoint());
    emit activity();
}

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
    if (repainting_) return;
    if (handler_) handler_->ViewReleased(event->position().toPoint(), event->button());
    emit activity();
}

void BoardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only marked dirty: the drawing under way finishes first, then a paint event redraws at the
    // new size.
    if (repainting_) {  // the drawing under way finishes on the old picture
        imageDirty_ = true;
        return;
    }
    while (contextDepth_ > 0) CloseContext();
    Invalidate();
    imageDirty_ = true;
    emit activity();
}

}  // namespace qor::widgets
