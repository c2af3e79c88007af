/*
 * Lights join the shared enabled list on enable and leave it on disable or destruction, so main()
 * picks among live ones.
 */
#include "platform/render/light.h"

#include "platform/render/registry.h"

namespace sm {

Light::~Light() {
    EnabledSet<Light>::remove(this);
}
void Light::onEnable() {
    EnabledSet<Light>::add(this);
}
void Light::onDisable() {
    EnabledSet<Light>::remove(this);
}

Light* Light::main() {
    const auto& l = EnabledSet<Light>::list();
    return l.empty() ? nullptr : l.front();
}

} // namespace sm
