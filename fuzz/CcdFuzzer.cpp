// Any bytes as the ".ccd" cache of a fixed mesh: the image is validated blob
// by blob as the collision manager does, and only a whole valid image has its
// trees adopted in place and queried.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CcdMeshes.h"
#include "Colliders.h"

using namespace CollisionKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An aligned copy, as the file layer's buffers are.
    std::vector<uint32_t> store(size / 4 + 1);
    uint8_t* image = reinterpret_cast<uint8_t*>(store.data());
    if (size)
        std::memcpy(image, data, size);
    uint64_t pos = 0;
    for (const CcdGrid& g : CcdMeshes()) {
        if (g.Mesh().nTriangles < 2)
            continue;
        uint64_t used = ValidateBlob(image + pos, size - pos, g.Mesh());
        if (!used)
            return 0;
        pos += used;
    }
    if (pos != size)
        return 0;

    iCacheMode = 2;
    std::vector<std::unique_ptr<Model>> models;
    pos = 0;
    for (const CcdGrid& g : CcdMeshes()) {
        auto m = std::make_unique<Model>();
        if (!m->Build(g.Mesh()))
            __builtin_trap();
        pos += m->Load(image + pos);
        models.push_back(std::move(m));
    }
    iCacheMode = 0;
    tagMATRIX I;
    SetIdentityMatrix(I);
    RayCollider ray;
    SphereCollider sphere;
    AABBTreeCollider trees;
    std::vector<FaceRecord> faces;
    for (const auto& m : models) {
        FaceRecord f;
        for (float x = 0.25f; x < 4; x += 0.5f) {
            ray.Collide({x, 1.3f, 5}, {0, 0, -1}, *m, I, f);
            ray.Collide({x, 1.3f, -5}, {0, 0, 1}, *m, I, f);
        }
        sphere.Collide({1.5f, 1.5f, 0.2f}, 1.0f, *m, I, faces);
        for (const FaceRecord& r : faces)
            if (r.Triangle >= m->Mesh.nTriangles)
                __builtin_trap();
        trees.Collide(*m, I, *models.back(), I);
    }
    iCacheMode = 2; // adopted nodes belong to the image
    models.clear();
    iCacheMode = 0;
    return 0;
}
