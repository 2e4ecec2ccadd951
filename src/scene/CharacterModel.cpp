/*
 * Owns the character's nodes in one list per kind and returns each node's index when it is
 * appended. Later code reaches a node by that index or by its name. Index lookups go through
 * pointeeAt and elementAt, and any index outside the list gives null or an empty name. findCamera
 * also makes the camera it finds the active one. applyEquipment walks the equipment tree and
 * rewrites the meshes' shown flags.
 */
#include "scene/CharacterModel.h"

#include <set>
#include <utility>

#include "scene/ElementAt.h"

namespace plimbo {

namespace {

// The index returned is the list's size after the push minus one, so the first node gets 0. A null
// node leaves the list as it was.
template <class T>
std::int32_t append(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> node) {
    if (node == nullptr) {
        return -1;
    }
    list.push_back(std::move(node));
    return static_cast<std::int32_t>(list.size() - 1);
}

// A linear scan where the first match wins, so a later node with the same name is never found by
// name.
template <class T>
std::int32_t indexByName(const std::vector<std::unique_ptr<T>>& list, std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

CharacterModel::CharacterModel() = default;

CharacterModel::~CharacterModel() = default;

std::int32_t CharacterModel::addMesh(std::unique_ptr<MESH> mesh) {
    return append(meshes, std::move(mesh));
}

std::int32_t CharacterModel::addJoint(std::unique_ptr<JOINT> joint) {
    return append(joints, std::move(joint));
}

std::int32_t CharacterModel::addTexture(std::unique_ptr<TEXTURE> texture) {
    return append(textures, std::move(texture));
}

std::int32_t CharacterModel::addCamera(std::unique_ptr<CAMERA> camera) {
    return append(cameras, std::move(camera));
}

std::int32_t CharacterModel::addLight(std::unique_ptr<LIGHT> light) {
    return append(lights, std::move(light));
}

std::int32_t CharacterModel::addTextureName(std::string name) {
    textureNames.push_back(std::move(name));
    return static_cast<std::int32_t>(textureNames.size() - 1);
}

MESH* CharacterModel::meshAt(std::int32_t index) const {
    return pointeeAt(meshes, index);
}

JOINT* CharacterModel::jointAt(std::int32_t index) const {
    return pointeeAt(joints, index);
}

CAMERA* CharacterModel::cameraAt(std::int32_t index) const {
    return pointeeAt(cameras, index);
}

LIGHT* CharacterModel::lightAt(std::int32_t index) const {
    return pointeeAt(lights, index);
}

TEXTURE* CharacterModel::textureAt(std::int32_t index) const {
    return pointeeAt(textures, index);
}

std::string CharacterModel::textureNameAt(std::int32_t index) const {
    // Returning a copy means the caller does not hold a reference into textureNames, which a later
    // addTextureName may reallocate.
    const std::string* name = elementAt(textureNames, index);
    return name != nullptr ? *name : std::string();
}

std::int32_t CharacterModel::findMesh(std::string_view name) const {
    return indexByName(meshes, name);
}

JOINT* CharacterModel::findJoint(std::string_view name) const {
    // A name that is not found gives -1, and jointAt turns that into null.
    return jointAt(indexByName(joints, name));
}

std::int32_t CharacterModel::findTexture(std::string_view name) const {
    return indexByName(textures, name);
}

std::int32_t CharacterModel::findCamera(std::string_view name) {
    const std::int32_t index = indexByName(cameras, name);
    // A name that is not found leaves activeCamera unchanged.
    if (index >= 0) {
        activeCamera = index;
    }
    return index;
}

void CharacterModel::applyEquipment() {
    if (equipmentRoot == nullptr) {
        return;
    }
    // With std::less<> as the comparator, these sets can be searched without building a new
    // std::string for the key.
    std::set<std::string, std::less<>> all;
    std::set<std::string, std::less<>> chosen;
    // Collects two sets: every mesh name that any item lists, and the mesh names of the items
    // selected in the category that holds them. A mesh listed by both a selected and an unselected
    // item ends up shown.
    equipmentRoot->forEachItem([&](const EquipmentItem& item, const EquipmentCategory& holder) {
        all.insert(item.meshNames.begin(), item.meshNames.end());
        if (holder.selected.count(item.name) != 0) {
            chosen.insert(item.meshNames.begin(), item.meshNames.end());
        }
    });
    // For example, say item A is selected and lists "hat", and item B is unselected and lists
    // "hat" and "cap". Then all is {hat, cap} and chosen is {hat}. So hat is shown, cap is hidden,
    // and every other mesh keeps its flag.
    for (const auto& mesh : meshes) {
        if (all.count(mesh->name) != 0) {
            mesh->shown = chosen.count(mesh->name) != 0;
        }
    }
}

}  // namespace plimbo
