// The pass that ends every successful data-file load: geometry defaults and
// working arrays, skin weights for normals, re-centring of the new meshes on
// their first-frame translation, curve baking, checks that keep the
// deformation inside its lists, sounds, message tables, the default camera,
// and the viewer updates that tell the load is over.
#pragma once

namespace plimbo {

struct LoadSession;

namespace platform {
class MessageBoxService;
}

// Runs the steps in order over the session's model and viewer. Meshes from
// earlier loads are not re-centred again; every other step covers the whole
// model, as each load extends the one character.
void finaliseLoad(LoadSession& session, platform::MessageBoxService& messageBox);

}  // namespace plimbo
