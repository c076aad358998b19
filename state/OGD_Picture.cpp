/*
 * Keeps the pictures shown over the field: their saved settings, their movement towards target
 * values and their drawing. Show sets a picture outright and loads its image, MoveTo gives it new
 * targets and a frame count, and each Update takes the current values a step further; Draw works
 * from those values plus the screen's shake and flash. The image is not among the saved fields, so
 * after a load it is read again from PictureName. TOrvgPicture holds the numbered slots, runs
 * these steps over them in id order and shifts the pictures that scroll with the map.
 */
#include "state/OGD_Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/RuntimeData.h"
#include "state/OGD_Screen.h"

TOrvgPicture* GamePictures = nullptr;

namespace {

// Turns transparency in percent into an opacity from 0 to 255: 0 gives 255, 20 gives 204 and 100
// gives 0. Percentages beyond that range end at the nearer bound.
int32_t OpacityOf(double transparency) {
    return std::clamp(RoundToInt(255 - transparency * 255 / 100), 0, 255);
}

// A position from data plus a shake, held to the 32-bit range.
int32_t Offset(int32_t position, int32_t shake) {
    // The sum is formed in 64 bits, since a shake added to a position near INT32_MAX would
    // overflow before the clamp could act.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{position} + shake, INT32_MIN, INT32_MAX));
}

} // namespace

TOrvgPictureItem::TOrvgPictureItem(int32_t id) : TCatalogItem(id) {
    top_.AutoSize = true;
    bottom_.AutoSize = true;
    // The header gives the plain fields no initial values, so this call must come before anything
    // reads them.
    TOrvgPictureItem::Clear();
}

// Ties each chunk number of the save format to a field and its default. The numbers must not
// change, or existing saves load into the wrong fields, and the defaults have to agree with Clear.
// A number not listed here changes nothing.
void TOrvgPictureItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&PictureName, true);
        return;
    case 2:
        d.SetDouble(&BaseX, 0);
        return;
    case 3:
        d.SetDouble(&BaseY, 0);
        return;
    case 4:
        d.SetDouble(&PicX, 0);
        return;
    case 5:
        d.SetDouble(&PicY, 0);
        return;
    case 6:
        d.SetBool(&ScrollsWithMap, false);
        return;
    case 7:
        d.SetDouble(&Zoom, 100);
        return;
    case 8:
        d.SetDouble(&TopTransparency, 0);
        return;
    case 9:
        d.SetBool(&UseTransparentColor, false);
        return;
    case 11:
        d.SetDouble(&PicRed, 100);
        return;
    case 12:
        d.SetDouble(&PicGreen, 100);
        return;
    case 13:
        d.SetDouble(&PicBlue, 100);
        return;
    case 14:
        d.SetDouble(&PicGray, 100);
        return;
    case 15:
        d.SetInt(&Effect, 0);
        return;
    case 16:
        d.SetDouble(&EffectPower, 0);
        return;
    case 18:
        d.SetDouble(&BottomTransparency, 0);
        return;
    case 31:
        d.SetDouble(&TargetX, 0);
        return;
    case 32:
        d.SetDouble(&TargetY, 0);
        return;
    case 33:
        d.SetInt(&TargetZoom, 100);
        return;
    case 34:
        d.SetInt(&TargetTopTransparency, 0);
        return;
    case 35:
        d.SetInt(&TargetBottomTransparency, 0);
        return;
    case 41:
        d.SetInt(&TargetRed, 100);
        return;
    case 42:
        d.SetInt(&TargetGreen, 100);
        return;
    case 43:
        d.SetInt(&TargetBlue, 100);
        return;
    case 44:
        d.SetInt(&TargetGray, 100);
        return;
    case 46:
        d.SetInt(&TargetEffectPower, 0);
        return;
    case 51:
        d.SetInt(&MoveFrames, 0);
        return;
    case 52:
        d.SetDouble(&Angle, 0);
        return;
    case 53:
        d.SetInt(&WavePhase, 0);
        return;
    }
}

// Leaves the two sheets as they are; emptying those is the work of ErasePicture.
void TOrvgPictureItem::Clear() {
    PictureName.clear();
    BaseX = BaseY = PicX = PicY = 0;
    ScrollsWithMap = false;
    Zoom = 100;
    TopTransparency = BottomTransparency = 0;
    UseTransparentColor = false;
    PicRed = PicGreen = PicBlue = PicGray = 100;
    Effect = efNone;
    EffectPower = 0;
    TargetX = TargetY = 0;
    TargetZoom = 100;
    TargetTopTransparency = TargetBottomTransparency = 0;
    TargetRed = TargetGreen = TargetBlue = TargetGray = 100;
    TargetEffectPower = 0;
    MoveFrames = 0;
    Angle = 0;
    WavePhase = 0;
}

void TOrvgPictureItem::LoadFromStream(TStream& s) {
    TCatalogItem::LoadFromStream(s);
    LoadGraphic();
}

void TOrvgPictureItem::Show(const std::string& name, double x, double y, bool scrollsWithMap, double zoom,
                            double top, double bottom, bool useTransparentColor, double red, double green,
                            double blue, double gray, int32_t effect, double power) {
    PictureName = name;
    BaseX = PicX = x;
    BaseY = PicY = y;
    ScrollsWithMap = scrollsWithMap;
    Zoom = zoom;
    TopTransparency = top;
    BottomTransparency = bottom;
    UseTransparentColor = useTransparentColor;
    PicRed = red;
    PicGreen = green;
    PicBlue = blue;
    PicGray = gray;
    Effect = effect;
    // Without an effect the power must be 0, because Update takes a power left over under efNone
    // for a rotation still to be finished: with power 4, a later move of 100 frames would set the
    // picture turning.
    EffectPower = effect == efNone ? 0 : power;

    // The targets start at the current values, rounded where they are whole numbers, so that
    // Update does not head for the goals of an earlier picture in this slot.
    TargetX = x;
    TargetY = y;
    TargetZoom = RoundToInt(Zoom);
    TargetTopTransparency = RoundToInt(TopTransparency);
    TargetBottomTransparency = RoundToInt(BottomTransparency);
    TargetRed = RoundToInt(PicRed);
    TargetGreen = RoundToInt(PicGreen);
    TargetBlue = RoundToInt(PicBlue);
    TargetGray = RoundToInt(PicGray);
    TargetEffectPower = RoundToInt(EffectPower);

    MoveFrames = 0;
    Angle = 0;
    WavePhase = 0;
    LoadGraphic();
}

void TOrvgPictureItem::MoveTo(double x, double y, int32_t zoom, int32_t top, int32_t bottom, int32_t red,
                              int32_t green, int32_t blue, int32_t gray, int32_t effect, int32_t power,
                              int32_t frames) {
    // A picture standing at 100 with an old target of 120 and told to go to 200 now aims at 220.
    // At rest the difference is 0 and it aims at 200.
    if (ScrollsWithMap) {
        BaseX = PicX;
        BaseY = PicY;
        // The distance still to go is kept on top of the new position.
        TargetX = x + (TargetX - PicX);
        TargetY = y + (TargetY - PicY);
    } else {
        TargetX = x;
        TargetY = y;
    }
    TargetZoom = zoom;
    TargetTopTransparency = top;
    TargetBottomTransparency = bottom;
    TargetRed = red;
    TargetGreen = green;
    TargetBlue = blue;
    TargetGray = gray;

    // The same effect glides to its new strength. A wave switched off stays a wave while its
    // strength sinks to 0. A rotation switched off becomes efNone at once but keeps EffectPower,
    // with which Update finishes the turn. A different effect starts at full strength.
    if (effect == Effect && effect != efNone) {
        TargetEffectPower = power;
    } else if (Effect == efWave && effect == efNone) {
        TargetEffectPower = 0;
    } else if (Effect == efRotation && effect == efNone) {
        Effect = efNone;
    } else if (effect != efNone) {
        Effect = effect;
        EffectPower = power;
        TargetEffectPower = power;
    }
    MoveFrames = frames;
}

// The empty name keeps a later load from bringing the image back, and the zero-sized sheets make
// Draw return at once.
void TOrvgPictureItem::ErasePicture() {
    PictureName.clear();
    top_.SetSize(0, 0);
    bottom_.SetSize(0, 0);
}

// Both sheets get the same file. bottom_ is filled even when only top_ will be drawn, because Draw
// tests its width to tell whether there is a picture. An empty name leaves the sheets unchanged.
void TOrvgPictureItem::LoadGraphic() {
    if (PictureName.empty()) return;
    const std::string path = FindAssetFile(PictureName, "Picture", ImageExtensions);
    top_.LoadFromFile(path, true);
    bottom_.LoadFromFile(path, true);
    top_.Transparent = bottom_.Transparent = UseTransparentColor;
    if (!UseTransparentColor) return;
    const int32_t w = top_.Width(), h = top_.Height();
    // Each sheet loses the half that the other one shows, so the halves can have different
    // transparency. A height of 5 gives 2 upper and 3 lower rows: an odd row is neither lost nor
    // drawn twice.
    bottom_.FillRect(Bounds(0, 0, w, h / 2), 0);
    top_.FillRect(Bounds(0, h / 2, w, h - h / 2), 0);
}

void TOrvgPictureItem::Update() {
    // The countdown comes first, so the last frame of a move runs with 0 left. The values below
    // share this one count.
    if (MoveFrames > 0) --MoveFrames;
    const int32_t left = MoveFrames;

    ApproachTarget(PicX, TargetX, left);
    ApproachTarget(PicY, TargetY, left);
    ApproachTarget(Zoom, TargetZoom, left);
    ApproachTarget(TopTransparency, TargetTopTransparency, left);
    ApproachTarget(BottomTransparency, TargetBottomTransparency, left);
    ApproachTarget(PicRed, TargetRed, left);
    ApproachTarget(PicGreen, TargetGreen, left);
    ApproachTarget(PicBlue, TargetBlue, left);
    ApproachTarget(PicGray, TargetGray, left);

    switch (Effect) {
    case efNone: {
        // A rotation that was switched off turns on until it comes round upright within the last turn.
        const int32_t power = TruncToInt(EffectPower);
        // This also keeps the division below from dividing by 0.
        if (power <= 0) break;
        // Frames for a whole turn, 64 at power 4. While more than that remain the picture turns
        // freely; afterwards it goes on until the angle reaches 256 or more, say from 254 to 258,
        // and is set to 0.
        const int32_t turnFrames = 256 / power;
        if (turnFrames < MoveFrames || Angle > 0) {
            Angle -= std::trunc(Angle / 256) * 256;
            Angle += EffectPower;
        }
        if (turnFrames >= MoveFrames && Angle >= 256) Angle = 0;
        break;
    }
    case efRotation:
        ApproachTarget(EffectPower, TargetEffectPower, left);
        Angle += EffectPower;
        break;
    case efWave:
        ApproachTarget(EffectPower, TargetEffectPower, left);
        // The unsigned sum lets the phase wrap without signed overflow. Draw uses its low 8 bits,
        // so the wave repeats every 256 / 8 = 32 frames.
        WavePhase = static_cast<int32_t>(static_cast<uint32_t>(WavePhase) + 8u);
        break;
    default:
        break;
    }
}

void TOrvgPictureItem::Draw(TSorvikBoard& board) {
    if (bottom_.Width() == 0) return;
    const TOrvgScreen* screen = GameScreen;
    const int32_t flashRed = screen ? screen->FlashRed : 0;
    const int32_t flashGreen = screen ? screen->FlashGreen : 0;
    const int32_t flashBlue = screen ? screen->FlashBlue : 0;
    const int32_t flashStrength = screen ? screen->GetFlashStrength() : 0;
    for (TSorvikSheet* sheet : {&top_, &bottom_})
        sheet->SecondControl.SetTone(ToneArgument(PicRed), ToneArgument(PicGreen), ToneArgument(PicBlue),
                                     ToneArgument(PicGray), flashRed, flashGreen, flashBlue, flashStrength,
                                     true);
    top_.Opacity = OpacityOf(TopTransparency);
    bottom_.Opacity = OpacityOf(BottomTransparency);

    const int32_t x = Offset(RoundToInt(PicX), screen ? screen->ShakeX : 0);
    const int32_t y = Offset(RoundToInt(PicY), screen ? screen->ShakeY : 0);
    const int32_t halfW = top_.Width() / 2, halfH = top_.Height() / 2;
    const double zoom = Zoom / 100;
    // The angle kept within one turn first, so that a long rotation never leaves the integer range.
    const int32_t a = RoundToInt(std::fmod(Angle, 256)) % 256;
    const int32_t amplitude = RoundToInt(EffectPower * 4);

    auto drawSheet = [&](TSorvikSheet& sheet) {
        const TRect source = sheet.GetBounds();
        switch (Effect) {
        case efNone:
            if (a == 0)
                board.ZoomDraw(x, y, sheet, source, halfW, halfH, zoom);
            else
                board.RotateDraw(x, y, sheet, source, halfW, halfH, static_cast<uint8_t>(a), zoom);
            break;
        case efRotation:
            board.RotateDraw(x, y, sheet, source, halfW, halfH, static_cast<uint8_t>(a), zoom);
            break;
        case efWave:
            board.WaveDraw(x, y, sheet, source, halfW, halfH, amplitude, 32,
                           static_cast<uint8_t>(WavePhase & 255), zoom);
            break;
        default:
            break;
        }
    };
    drawSheet(top_);
    // Without a transparent colour top_ holds the whole picture, and drawing bottom_ too would
    // blend the same image in twice.
    if (UseTransparentColor) drawSheet(bottom_);
}

void TOrvgPicture::Reset() {
    SetCount(kPictures);
}

// Checks that slot id sits at position id - 1 and otherwise rebuilds the list. From a save with
// the ids 1, 2 and 45, slots 1 and 2 are kept, 45 is dropped and the others are empty.
void TOrvgPicture::LoadFromStream(TStream& s) {
    TCatalogOf::LoadFromStream(s);
    bool whole = Count() == kPictures;
    for (int32_t id = 1; whole && id <= kPictures; ++id)
        whole = Items(id - 1)->id == id;
    if (whole) return;
    // Copies are taken before Reset rebuilds the slots. Index 0 stays unused so that an id is its
    // own index.
    std::vector<std::unique_ptr<TOrvgPictureItem>> kept(kPictures + 1);
    for (int32_t id = 1; id <= kPictures; ++id) {
        if (TOrvgPictureItem* item = Find(id)) {
            kept[static_cast<size_t>(id)] = std::make_unique<TOrvgPictureItem>(id);
            kept[static_cast<size_t>(id)]->Assign(*item);
        }
    }
    Reset();
    for (int32_t id = 1; id <= kPictures; ++id) {
        if (!kept[static_cast<size_t>(id)]) continue;
        TOrvgPictureItem* item = Find(id);
        item->Assign(*kept[static_cast<size_t>(id)]);
        item->LoadGraphic();
    }
}

void TOrvgPicture::UpdateAll() {
    for (int32_t id = 1; id <= kPictures; ++id)
        if (TOrvgPictureItem* p = Find(id)) p->Update();
}

// Ascending ids mean that a picture with a higher number covers those with lower ones.
void TOrvgPicture::DrawAll(TSorvikBoard& board) {
    for (int32_t id = 1; id <= kPictures; ++id)
        if (TOrvgPictureItem* p = Find(id)) p->Draw(board);
}

void TOrvgPicture::ClearAll() {
    for (int32_t id = 1; id <= kPictures; ++id)
        if (TOrvgPictureItem* p = Find(id)) p->ErasePicture();
}

// Base, current and target positions shift together, so a move in progress keeps the distance it
// still has to go.
void TOrvgPicture::MoveScrolling(double dx, double dy) {
    for (int32_t id = 1; id <= kPictures; ++id) {
        TOrvgPictureItem* p = Find(id);
        if (!p || !p->ScrollsWithMap) continue;
        p->BaseX += dx;
        p->PicX += dx;
        p->TargetX += dx;
        p->BaseY += dy;
        p->PicY += dy;
        p->TargetY += dy;
    }
}

// When the view goes down the picture goes up, 1 pixel for n = 16. Dividing by 16.0 keeps
// fractions, so two steps of 8 also add up to 1 pixel.
void TOrvgPicture::ScrollDown(int32_t n) {
    MoveScrolling(0, -n / 16.0);
}
void TOrvgPicture::ScrollUp(int32_t n) {
    MoveScrolling(0, n / 16.0);
}
void TOrvgPicture::ScrollLeft(int32_t n) {
    MoveScrolling(n / 16.0, 0);
}
void TOrvgPicture::ScrollRight(int32_t n) {
    MoveScrolling(-n / 16.0, 0);
}
