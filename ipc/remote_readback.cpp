// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/remote_readback.h"

#include "ipc/command_text.h"
#include "ipc/readback_target.h"
#include "ipc/remote_control.h"
#include "platform/json_build.h"

namespace lensorva {

namespace {

const QString kStatus = QStringLiteral("Status");

// Integer, and any value outside the listed enumerators, falls through to "integer".
const char* KindName(DeviceControlInfo::Kind kind)
{
    switch (kind) {
    case DeviceControlInfo::Kind::Boolean:
        return "boolean";
    case DeviceControlInfo::Kind::Menu:
        return "menu";
    case DeviceControlInfo::Kind::Button:
        return "button";
    case DeviceControlInfo::Kind::Integer:
        break;
    }
    return "integer";
}

// Builds one control's object with a fixed set of keys. "value" and "auto" are written as JSON
// null when their optional is empty, so those keys are always present. "device" appears only when
// the control carries one, and "menu" only for Menu kinds.
TJsonValue ControlJson(const ListedControl& control)
{
    TJsonValue json = JsonObject();
    AddMember(json, "name", JsonString(control.name));
    AddMember(json, "type", JsonString(QLatin1String(KindName(control.kind))));
    AddMember(json, "min", JsonInteger(control.minimum));
    AddMember(json, "max", JsonInteger(control.maximum));
    AddMember(json, "step", JsonInteger(control.step));
    AddMember(json, "default", JsonInteger(control.defaultValue));
    AddMember(json, "value", control.value ? JsonInteger(*control.value) : JsonNull());
    AddMember(json, "auto", control.automatic ? JsonBool(*control.automatic) : JsonNull());
    AddMember(json, "inactive", JsonBool(control.inactive));
    if (control.device) {
        // AddMember returns a reference to the member it added, which is then filled in place as a
        // nested object.
        TJsonValue& device = AddMember(json, "device", JsonObject());
        AddMember(device, "name", JsonString(control.device->name));
        AddMember(device, "value", JsonInteger(control.device->value));
    }
    if (control.kind == DeviceControlInfo::Kind::Menu) {
        TJsonValue& menu = AddMember(json, "menu", JsonArray());
        for (const auto& [value, label] : control.menu) {
            // Menu entries keep the order of control.menu, each as a {value, label} object.
            TJsonValue& item = AddItem(menu, JsonObject());
            AddMember(item, "value", JsonInteger(value));
            AddMember(item, "label", JsonString(label));
        }
    }
    return json;
}

// Takes pointers so the full list and a filtered subset share one builder without copying
// controls. Each pointer must point into a container that outlives this call.
TJsonValue ControlsJson(const std::vector<const ListedControl*>& controls)
{
    TJsonValue array = JsonArray();
    for (const ListedControl* control : controls)
        AddItem(array, ControlJson(*control));
    return array;
}

// The fragments of a "names" member; nullopt when it is missing or holds anything but strings.
std::optional<QStringList> NameFragments(const TJsonValue& request)
{
    // A request that is not an object, a missing "names", or a "names" that is not an array all
    // give nullopt. An empty array gives an empty list, which the caller rejects separately.
    const TJsonValue* names = request.IsObject() ? request.Find("names") : nullptr;
    if (!names || names->kind != TJsonValue::Kind::Array)
        return std::nullopt;
    QStringList fragments;
    for (const TJsonValue& item : names->items) {
        if (item.kind != TJsonValue::Kind::String)
            return std::nullopt;
        fragments << QString::fromStdString(item.text);
    }
    return fragments;
}

void ListControls(IReadbackTarget& target, RemoteCommandContext& context)
{
    const auto controls = target.Controls();
    // An empty optional from Controls() is taken to mean that no camera is bound.
    if (!controls) {
        context.response.AddPair(kStatus, QStringLiteral("Error: no camera bound"));
        return;
    }
    std::vector<const ListedControl*> all;
    // These pointers point into *controls, which stays alive until the reply has been built below.
    for (const ListedControl& control : *controls)
        all.push_back(&control);
    context.response.AddPair(kStatus, QStringLiteral("OK: Controls listed"));
    context.response.AddValue(QStringLiteral("Controls"), ControlsJson(all));
}

void GetControls(IReadbackTarget& target, RemoteCommandContext& context)
{
    const std::optional<QStringList> fragments = NameFragments(context.request);
    // Missing, malformed and empty "names" all get the same error reply.
    if (!fragments || fragments->isEmpty()) {
        context.response.AddPair(kStatus, QStringLiteral("Error: \"names\" must be an array of control names"));
        return;
    }
    const auto controls = target.Controls();
    if (!controls) {
        context.response.AddPair(kStatus, QStringLiteral("Error: no camera bound"));
        return;
    }
    // Each control once, in list order, whichever fragments it matches.
    std::vector<bool> matched(controls->size(), false);
    bool allFound = true;
    // Each fragment marks every control whose name it matches, and every fragment is checked. For
    // example, with controls [Brightness, Contrast, Focus Absolute] and fragments ["Focus",
    // "Bright"], matched becomes [1, 0, 1]. The reply then lists Brightness and Focus Absolute in
    // list order, not in fragment order.
    for (const QString& fragment : *fragments) {
        bool found = false;
        for (std::size_t i = 0; i < controls->size(); ++i) {
            if (NameContains((*controls)[i].name, fragment)) {
                matched[i] = true;
                found = true;
            }
        }
        // Each fragment that matches nothing adds its own error Status pair, so several of them
        // can pile up in one reply.
        if (!found) {
            context.response.AddPair(kStatus, QStringLiteral("Error: no control matches ") + fragment);
            allFound = false;
        }
    }
    // If any fragment failed, the reply carries only the errors and no partial Controls list.
    if (!allFound)
        return;
    std::vector<const ListedControl*> chosen;
    for (std::size_t i = 0; i < controls->size(); ++i)
        if (matched[i])
            chosen.push_back(&(*controls)[i]);
    context.response.AddPair(kStatus, QStringLiteral("OK: Controls listed"));
    context.response.AddValue(QStringLiteral("Controls"), ControlsJson(chosen));
}

void ListCameras(IReadbackTarget& target, RemoteCommandContext& context)
{
    // No error case: with no cameras the reply is OK with an empty "Cameras" array.
    TJsonValue cameras = JsonArray();
    for (const ListedCamera& camera : target.Cameras()) {
        TJsonValue& json = AddItem(cameras, JsonObject());
        AddMember(json, "index", JsonInteger(camera.index));
        AddMember(json, "name", JsonString(camera.name));
        AddMember(json, "identity", JsonString(camera.identity));
        TJsonValue& formats = AddMember(json, "formats", JsonArray());
        for (const QString& format : camera.formats)
            AddItem(formats, JsonString(format));
        AddMember(json, "selected", JsonBool(camera.selected));
    }
    context.response.AddPair(kStatus, QStringLiteral("OK: Cameras listed"));
    context.response.AddValue(QStringLiteral("Cameras"), cameras);
}

} // namespace

// The handlers hold `target` by reference, so it must outlive `remote` or at least every request
// that `remote` dispatches.
void AddReadbackCommands(RemoteControl& remote, IReadbackTarget& target)
{
    remote.AddCommand(QStringLiteral("LIST_CONTROLS"),
                      [&target](RemoteCommandContext& context) { ListControls(target, context); });
    remote.AddCommand(QStringLiteral("GET_CONTROLS"),
                      [&target](RemoteCommandContext& context) { GetControls(target, context); });
    remote.AddCommand(QStringLiteral("LIST_CAMERAS"),
                      [&target](RemoteCommandContext& context) { ListCameras(target, context); });
}

} // namespace lensorva
