// The camera builtins and the view builtins (the function forms of the view
// built-in variables).
#include <cmath>
#include <cstdio>

#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/room/camera_manager.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// Most builtins start here so that every early return answers -1.
void SetMinusOne(ScriptValue& result) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
}

// On a mismatch it shows an error naming the builtin; snprintf truncates the message to 127
// characters.
bool CountIs(int argc, int want, const char* name) {
    if (argc == want) return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s() - wrong number of arguments", name);
    Error_Show(message, false);
    return false;
}

// The first argument is the camera id; callers treat null as no such camera.
CCamera* CameraArg(ScriptValue* args) { return Camera_Manager().GetCamera(DVGI32(args, 0)); }

// Replaces the result with a new array of the 16 matrix entries as reals, index i holding m[i].
// The elements are written from index 15 down to 0.
void MakeMatrixArray(ScriptValue& result, const Matrix4& m) {
    ScriptValue_Free(&result);
    result.i64 = 0;
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
    for (int32_t i = 15; i >= 0; --i) {
        ScriptValue v = ScriptValue::Real(m.m[i]);
        RefArray_SetElement(&result, &v, i);
    }
}

// The 16 entries of an array argument's first row; false when the argument
// holds no array or the row is not 16 long.
enum class MatrixArg { Ok, NoArray, WrongLength };
// Only row 0 is read and any other rows are ignored. A missing rows pointer, no rows, or a row 0
// of any length but 16 gives WrongLength. Each entry is converted to a float through a copy.
MatrixArg ReadMatrix(const ScriptValue& value, Matrix4* out) {
    if (!value.is(ValueKind::Array) || value.arr == nullptr) return MatrixArg::NoArray;
    const RefArray* array = value.arr;
    if (array->rowCount < 1 || array->rows == nullptr || array->rows[0].length != 16) return MatrixArg::WrongLength;
    for (int i = 0; i < 16; ++i) {
        ScriptValue entry = array->rows[0].values[i];
        out->m[i] = DVGF(&entry, 0);
    }
    return MatrixArg::Ok;
}

// Answers the new camera's id, or -1 when the manager gives none.
BUILTIN_FUNCTION(F_CameraCreate) {
    SetMinusOne(result);
    if (argc != 0) {
        Error_Show("camera_create() - doesn't take any arguments", false);
        return;
    }
    if (CCamera* camera = Camera_Manager().CreateCamera()) result.setReal(camera->id);
}

// Takes 4 to 10 arguments. Missing ones default to angle 0, target -1, speeds -1 (no speed limit
// in Follow) and borders 0. The fields are written directly without setting dirty, so the view is
// rebuilt here.
BUILTIN_FUNCTION(F_CameraCreateView) {
    SetMinusOne(result);
    if (argc < 4) {
        Error_Show("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    CCamera* camera = Camera_Manager().CreateCamera();
    if (camera == nullptr) return;
    camera->viewX = DVGF(args, 0);
    camera->viewY = DVGF(args, 1);
    camera->viewWidth = DVGF(args, 2);
    camera->viewHeight = DVGF(args, 3);
    camera->angle = argc > 4 ? DVGF(args, 4) : 0.0f;
    camera->target = argc > 5 ? DVGI32(args, 5) : -1;
    camera->speedX = argc > 6 ? DVGF(args, 6) : -1.0f;
    camera->speedY = argc > 7 ? DVGF(args, 7) : -1.0f;
    camera->borderX = argc > 8 ? DVGF(args, 8) : 0.0f;
    camera->borderY = argc > 9 ? DVGF(args, 9) : 0.0f;
    camera->RebuildView();
    result.setReal(camera->id);
}

// Only ids the manager knows are passed on for destruction; the answer is always -1.
BUILTIN_FUNCTION(F_CameraDestroy) {
    SetMinusOne(result);
    if (!CountIs(argc, 1, "camera_destroy")) return;
    if (CameraArg(args) != nullptr) Camera_Manager().DestroyCamera(DVGI32(args, 0));
}

BUILTIN_FUNCTION(F_CameraApply) {
    SetMinusOne(result);
    if (!CountIs(argc, 1, "camera_apply")) return;
    if (CCamera* camera = CameraArg(args)) camera->Apply();
}

// Answers -1 when no camera is active.
BUILTIN_FUNCTION(F_CameraGetActive) {
    ScriptValue_Free(&result);
    const CCamera* active = Camera_Manager().GetActiveCamera();
    result.setReal(active ? active->id : -1);
}

// Answers the default id only while the manager still holds a camera with it, otherwise -1.
BUILTIN_FUNCTION(F_CameraGetDefault) {
    ScriptValue_Free(&result);
    result.setReal(Camera_Manager().GetCamera(Camera_DefaultId()) ? Camera_DefaultId() : -1);
}

// An id the manager does not know leaves the default as it was. The result is not set here.
BUILTIN_FUNCTION(F_CameraSetDefault) {
    const int32_t id = DVGI32(args, 0);
    if (Camera_Manager().GetCamera(id) != nullptr) Camera_SetDefaultId(id);
}

// One body serves both matrix setters: kView true replaces the view matrix, false the projection.
// The error texts name whichever builtin was called.
template <bool kView>
BUILTIN_FUNCTION(F_CameraSetMatrix) {
    const char* name = kView ? "camera_set_view_mat" : "camera_set_proj_mat";
    SetMinusOne(result);
    if (!CountIs(argc, 2, name)) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    Matrix4 m;
    switch (ReadMatrix(args[1], &m)) {
        case MatrixArg::NoArray:
            Error_Show(kView ? "camera_set_view_mat() - array invalid (has it been created properly?)"
                             : "camera_set_proj_mat() - array invalid (has it been created properly?)",
                       false);
            return;
        case MatrixArg::WrongLength:
            Error_Show(kView ? "camera_set_view_mat() - must be 16 entries in array"
                             : "camera_set_proj_mat() - must be 16 entries in array",
                       false);
            return;
        case MatrixArg::Ok: break;
    }
    if (kView) {
        camera->SetView(m);
    } else {
        camera->SetProjection(m);
    }
}

// The plain fields: one table of setters and getters.
enum class Field { UpdateScript, BeginScript, EndScript, Pos, Size, Speed, Border, Angle, Target };

// Gives the builtin names quoted in argument-count errors; they have to match the names registered
// below.
template <Field F>
constexpr const char* SetName() {
    switch (F) {
        case Field::UpdateScript: return "camera_set_update_script";
        case Field::BeginScript: return "camera_set_begin_script";
        case Field::EndScript: return "camera_set_end_script";
        case Field::Pos: return "camera_set_view_pos";
        case Field::Size: return "camera_set_view_size";
        case Field::Speed: return "camera_set_view_speed";
        case Field::Border: return "camera_set_view_border";
        case Field::Angle: return "camera_set_view_angle";
        case Field::Target: return "camera_set_view_target";
    }
    return "";
}

// The expected count includes the camera id: setters of an x/y pair take 3 arguments, the rest 2.
template <Field F>
constexpr int SetCount() {
    return F == Field::Pos || F == Field::Size || F == Field::Speed || F == Field::Border ? 3 : 2;
}

template <Field F>
BUILTIN_FUNCTION(F_CameraSet) {
    SetMinusOne(result);
    if (!CountIs(argc, SetCount<F>(), SetName<F>())) return;
    CCamera* c = CameraArg(args);
    if (c == nullptr) return;
    // Position, size and angle set dirty so that the next SetView, SetProjection, Update or Apply
    // rebuilds the view. Speed, border, target and the scripts are read by Update and the script
    // runners and leave dirty alone.
    switch (F) {
        case Field::UpdateScript: c->updateScript = DVGI32(args, 1); break;
        case Field::BeginScript: c->beginScript = DVGI32(args, 1); break;
        case Field::EndScript: c->endScript = DVGI32(args, 1); break;
        case Field::Pos:
            c->viewX = DVGF(args, 1);
            c->viewY = DVGF(args, 2);
            c->dirty = true;
            break;
        case Field::Size:
            c->viewWidth = DVGF(args, 1);
            c->viewHeight = DVGF(args, 2);
            c->dirty = true;
            break;
        case Field::Speed:
            c->speedX = DVGF(args, 1);
            c->speedY = DVGF(args, 2);
            break;
        case Field::Border:
            c->borderX = DVGF(args, 1);
            c->borderY = DVGF(args, 2);
            break;
        case Field::Angle:
            c->angle = DVGF(args, 1);
            c->dirty = true;
            break;
        case Field::Target: c->target = DVGI32(args, 1); break;
    }
}

// The enumerators index kGetters directly, so their order must stay the same as the table's rows.
enum class Get { UpdateScript, BeginScript, EndScript, X, Y, Width, Height, SpeedX, SpeedY, BorderX, BorderY, Angle, Target };

struct GetRow {
    const char* name;
    double (*read)(const CCamera*);
};

// Each row pairs a builtin's name, used in its count error, with a reader that returns the field
// as a double.
const GetRow kGetters[] = {
    {"camera_get_update_script", [](const CCamera* c) { return double(c->updateScript); }},
    {"camera_get_begin_script", [](const CCamera* c) { return double(c->beginScript); }},
    {"camera_get_end_script", [](const CCamera* c) { return double(c->endScript); }},
    {"camera_get_view_x", [](const CCamera* c) { return double(c->viewX); }},
    {"camera_get_view_y", [](const CCamera* c) { return double(c->viewY); }},
    {"camera_get_view_width", [](const CCamera* c) { return double(c->viewWidth); }},
    {"camera_get_view_height", [](const CCamera* c) { return double(c->viewHeight); }},
    {"camera_get_view_speed_x", [](const CCamera* c) { return double(c->speedX); }},
    {"camera_get_view_speed_y", [](const CCamera* c) { return double(c->speedY); }},
    {"camera_get_view_border_x", [](const CCamera* c) { return double(c->borderX); }},
    {"camera_get_view_border_y", [](const CCamera* c) { return double(c->borderY); }},
    {"camera_get_view_angle", [](const CCamera* c) { return double(c->angle); }},
    {"camera_get_view_target", [](const CCamera* c) { return double(c->target); }},
};

// An unknown camera answers -1, the same value a stored target or script of -1 reads as.
template <Get G>
BUILTIN_FUNCTION(F_CameraGet) {
    const GetRow& row = kGetters[static_cast<int>(G)];
    SetMinusOne(result);
    if (!CountIs(argc, 1, row.name)) return;
    if (const CCamera* c = CameraArg(args)) result.setReal(row.read(c));
}

// The camera is refreshed before its matrices are read. The projection comes back with entries 1,
// 5, 9 and 13 negated unless the projection orientation is -1, and the stored matrix is not
// changed.
template <bool kView>
BUILTIN_FUNCTION(F_CameraGetMatrix) {
    SetMinusOne(result);
    if (!CountIs(argc, 1, kView ? "camera_get_view_mat" : "camera_get_proj_mat")) return;
    CCamera* c = CameraArg(args);
    if (c == nullptr) return;
    c->Refresh();
    if (kView) return MakeMatrixArray(result, c->view);
    Matrix4 m = c->projection;
    if (Graphics_ProjectionOrientation() != -1) {
        for (int i = 1; i < 16; i += 4) m.m[i] = -m.m[i];
    }
    MakeMatrixArray(result, m);
}

// ---- Views of the current room ----

RoomView* ViewArg(ScriptValue* args) {
    // Without a current room there is no view. An index outside 0 to 7 falls back to view 0, so
    // view 9 reads and writes view 0.
    if (Room_Current() == nullptr) return nullptr;
    const int32_t n = DVGI32(args, 0);
    return &Room_Current()->views[n >= 0 && n < 8 ? n : 0];
}

// Values out of int32 range saturate: 3e9 gives 2147483647, and NaN fails the range test and is
// not positive, so it gives -2147483648. In range, nearbyint rounds in the current rounding mode,
// which by default sends 2.5 to 2.
int32_t Nearest(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0)) return value > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int32_t>(std::nearbyint(value));
}

enum class ViewField { Camera, Visible, XPort, YPort, WPort, HPort, Surface };

// Every field reads as 0 when there is no current room.
template <ViewField F>
BUILTIN_FUNCTION(F_ViewGet) {
    ScriptValue_Free(&result);
    const RoomView* v = ViewArg(args);
    double value = 0.0;
    if (v != nullptr) {
        switch (F) {
            case ViewField::Camera: value = v->camera; break;
            case ViewField::Visible: value = v->visible ? 1.0 : 0.0; break;
            case ViewField::XPort: value = v->xport; break;
            case ViewField::YPort: value = v->yport; break;
            case ViewField::WPort: value = v->wport; break;
            case ViewField::HPort: value = v->hport; break;
            case ViewField::Surface: value = v->surfaceId; break;
        }
    }
    result.setReal(value);
}

// The second argument is rounded first, so visible set to 0.4 rounds to 0 and becomes false. The
// port fields go through View_ClampPort. A port change invalidates the visible bounds even when
// there was no room to change.
template <ViewField F>
BUILTIN_FUNCTION(F_ViewSet) {
    RoomView* v = ViewArg(args);
    const int32_t n = Nearest(DVGR(args, 1));
    if (v != nullptr) {
        switch (F) {
            case ViewField::Camera: v->camera = n; break;
            case ViewField::Visible: v->visible = n > 0; break;
            case ViewField::XPort: v->xport = View_ClampPort(n); break;
            case ViewField::YPort: v->yport = View_ClampPort(n); break;
            case ViewField::WPort: v->wport = View_ClampPort(n); break;
            case ViewField::HPort: v->hport = View_ClampPort(n); break;
            case ViewField::Surface: v->surfaceId = n; break;
        }
    }
    if (F == ViewField::XPort || F == ViewField::YPort || F == ViewField::WPort || F == ViewField::HPort)
        Graphics_InvalidateVisibleBounds();
}

}  // namespace

// Every builtin of this file is registered under the name its error messages quote.
void InitCameraFunctions() {
    Function_Register("camera_create", F_CameraCreate, 0);
    Function_Register("camera_create_view", F_CameraCreateView, 4);
    Function_Register("camera_destroy", F_CameraDestroy, 1);
    Function_Register("camera_apply", F_CameraApply, 1);
    Function_Register("camera_get_active", F_CameraGetActive, 0);
    Function_Register("camera_get_default", F_CameraGetDefault, 0);
    Function_Register("camera_set_default", F_CameraSetDefault, 1);
    Function_Register("camera_set_view_mat", F_CameraSetMatrix<true>, 2);
    Function_Register("camera_set_proj_mat", F_CameraSetMatrix<false>, 2);
    Function_Register("camera_set_update_script", F_CameraSet<Field::UpdateScript>, 2);
    Function_Register("camera_set_begin_script", F_CameraSet<Field::BeginScript>, 2);
    Function_Register("camera_set_end_script", F_CameraSet<Field::EndScript>, 2);
    Function_Register("camera_set_view_pos", F_CameraSet<Field::Pos>, 3);
    Function_Register("camera_set_view_size", F_CameraSet<Field::Size>, 3);
    Function_Register("camera_set_view_speed", F_CameraSet<Field::Speed>, 3);
    Function_Register("camera_set_view_border", F_CameraSet<Field::Border>, 3);
    Function_Register("camera_set_view_angle", F_CameraSet<Field::Angle>, 2);
    Function_Register("camera_set_view_target", F_CameraSet<Field::Target>, 2);
    Function_Register("camera_get_view_mat", F_CameraGetMatrix<true>, 1);
    Function_Register("camera_get_proj_mat", F_CameraGetMatrix<false>, 1);
    Function_Register("camera_get_update_script", F_CameraGet<Get::UpdateScript>, 1);
    Function_Register("camera_get_begin_script", F_CameraGet<Get::BeginScript>, 1);
    Function_Register("camera_get_end_script", F_CameraGet<Get::EndScript>, 1);
    Function_Register("camera_get_view_x", F_CameraGet<Get::X>, 1);
    Function_Register("camera_get_view_y", F_CameraGet<Get::Y>, 1);
    Function_Register("camera_get_view_width", F_CameraGet<Get::Width>, 1);
    Function_Register("camera_get_view_height", F_CameraGet<Get::Height>, 1);
    Function_Register("camera_get_view_speed_x", F_CameraGet<Get::SpeedX>, 1);
    Function_Register("camera_get_view_speed_y", F_CameraGet<Get::SpeedY>, 1);
    Function_Register("camera_get_view_border_x", F_CameraGet<Get::BorderX>, 1);
    Function_Register("camera_get_view_border_y", F_CameraGet<Get::BorderY>, 1);
    Function_Register("camera_get_view_angle", F_CameraGet<Get::Angle>, 1);
    Function_Register("camera_get_view_target", F_CameraGet<Get::Target>, 1);
    Function_Register("view_get_camera", F_ViewGet<ViewField::Camera>, 1);
    Function_Register("view_get_visible", F_ViewGet<ViewField::Visible>, 1);
    Function_Register("view_get_xport", F_ViewGet<ViewField::XPort>, 1);
    Function_Register("view_get_yport", F_ViewGet<ViewField::YPort>, 1);
    Function_Register("view_get_wport", F_ViewGet<ViewField::WPort>, 1);
    Function_Register("view_get_hport", F_ViewGet<ViewField::HPort>, 1);
    Function_Register("view_get_surface_id", F_ViewGet<ViewField::Surface>, 1);
    Function_Register("view_set_camera", F_ViewSet<ViewField::Camera>, 2);
    Function_Register("view_set_visible", F_ViewSet<ViewField::Visible>, 2);
    Function_Register("view_set_xport", F_ViewSet<ViewField::XPort>, 2);
    Function_Register("view_set_yport", F_ViewSet<ViewField::YPort>, 2);
    Function_Register("view_set_wport", F_ViewSet<ViewField::WPort>, 2);
    Function_Register("view_set_hport", F_ViewSet<ViewField::HPort>, 2);
    Function_Register("view_set_surface_id", F_ViewSet<ViewField::Surface>, 2);
}
