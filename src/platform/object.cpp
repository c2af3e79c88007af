/*
 * Gives each object a slot and generation handle at construction, reusing the most recently freed
 * slot first. Destruction bumps that slot's generation, so older handles stop matching.
 */
#include "platform/object.h"

namespace sm {

Object::Object() {
    m_id = ObjectRegistry::instance().add(this);
    m_serial = ObjectRegistry::instance().nextSerial();
}

Object::~Object() { ObjectRegistry::instance().remove(m_id); }

ObjectRegistry& ObjectRegistry::instance() {
    static ObjectRegistry registry;
    return registry;
}

ObjectId ObjectRegistry::add(Object* object) {
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back(Slot{});
    }
    m_slots[index].object = object;
    ++m_live;
    return ObjectId{index, m_slots[index].generation};
}

void ObjectRegistry::remove(ObjectId id) {
    // A stale or null handle changes nothing, so a slot cannot enter the free list twice.
    if (find(id) == nullptr) return;
    Slot& s = m_slots[id.index];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    m_free.push_back(id.index);
    --m_live;
}

} // namespace sm
