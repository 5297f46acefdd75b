# Blender's own glTF importer reads each export (run by scripts/checks/gltf_blender.sh as
# `blender -b --factory-startup --python THIS -- MANIFEST`): the number of mesh objects, the
# animation's frame range, and the world bounding box of the meshes at the first, middle and
# last key frame must agree with 3ds-inspect's report on the same file (within 0.1 % of the
# model's size). One line per file; exits 1 when any file disagrees.
import json
import sys

# Debian's Blender 3.4 importer names numpy.bool, which numpy 1.24 removed.
import numpy

numpy.bool = bool

import bpy  # noqa: E402
from mathutils import Vector  # noqa: E402

TOLERANCE = 0.001


def to_blender(p, up):
    """A point of the program's frame (the file's with y and z swapped) as Blender has it: turned
    to the export's up axis, then glTF's +Y up brought to Blender's +Z up."""
    x, y, z = p
    if up == "y":
        return (x, -y, z)
    if up == "x":
        return (-y, z, x)
    return (x, z, y)


def inspected_box(report, up="z"):
    """The world box of the meshes 3ds-inspect places, in Blender's frame."""
    records = {r["name"]: r for r in report["records"] if r["kind"] == "mesh"}
    placed = set()
    first_pivot = {}
    low = [float("inf")] * 3
    high = [float("-inf")] * 3
    count = 0

    def widen(points):
        for p in points:
            q = to_blender(p, up)
            for i in range(3):
                low[i] = min(low[i], q[i])
                high[i] = max(high[i], q[i])

    for node in report["nodes"]:
        record = records.get(node["record"]) if node["kind"] == 1 else None
        if record is None or record["faceCount"] == 0:
            continue
        placed.add(record["name"])
        count += 1
        # A second node of a mesh holds a copy moved by the difference of the two pivots.
        pivot = node["pivot"]
        first = first_pivot.setdefault(record["name"], pivot)
        shift = [first[i] - pivot[i] for i in range(3)]
        if node.get("hidden"):
            continue
        b = record["bounds"]
        m = node["matrix"]
        corners = []
        for i in range(8):
            c = [(b["max"] if i >> k & 1 else b["min"])[k] + shift[k] for k in range(3)]
            corners.append([c[0] * m[j] + c[1] * m[4 + j] + c[2] * m[8 + j] + m[12 + j] for j in range(3)])
        widen(corners)
    for name, record in records.items():
        if name not in placed and record["faceCount"] > 0:
            count += 1
            widen([record["bounds"]["min"], record["bounds"]["max"]])
    return count, low, high


def blender_box():
    low = [float("inf")] * 3
    high = [float("-inf")] * 3
    for obj in bpy.context.scene.objects:
        if obj.type != "MESH" or abs(obj.matrix_world.to_3x3().determinant()) < 1e-12:
            continue  # a hidden mesh: scale 0
        for corner in obj.bound_box:
            p = obj.matrix_world @ Vector(corner)
            for i in range(3):
                low[i] = min(low[i], p[i])
                high[i] = max(high[i], p[i])
    return low, high


def check(entry):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = entry["fps"]
    bpy.ops.import_scene.gltf(filepath=entry["glb"])
    meshes = sum(1 for o in bpy.context.scene.objects if o.type == "MESH")
    ranges = [a.frame_range for a in bpy.data.actions]
    faults = []
    reports = entry["inspect"]
    first = reports[0]["firstFrame"]
    last = max(reports[0]["lastFrame"], first)
    up = entry["up"]
    count, low0, high0 = inspected_box(reports[0], up)
    size = max(sum((high0[i] - low0[i]) ** 2 for i in range(3)) ** 0.5, 1e-6)
    if meshes != count:
        faults.append(f"{meshes} mesh objects, 3ds-inspect places {count}")
    if ranges:
        start = min(r[0] for r in ranges)
        end = max(r[1] for r in ranges)
        if round(start) != 0 or round(end) != last - first:
            faults.append(f"frames {start:g} to {end:g}, the file's {first} to {last}")
        frames_text = f"frames {start:g}-{end:g}"
    else:
        frames_text = "no animation"
    worst = 0.0
    # A file whose pose the viewer guessed as modelled: its boxes are not the key frames'.
    for report in reports if entry["pose"] == "keyframes" else []:
        bpy.context.scene.frame_set(int(report["frame"]) - first)
        _, low, high = inspected_box(report, up)
        blow, bhigh = blender_box()
        if low[0] == float("inf"):
            continue  # every mesh hidden
        d = max(max(abs(blow[i] - low[i]), abs(bhigh[i] - high[i])) for i in range(3)) / size
        worst = max(worst, d)
        if d > TOLERANCE:
            faults.append(f"key frame {report['frame']}: box {blow}-{bhigh}, 3ds-inspect's {low}-{high}")
    print(f"blender: {entry['name']}: {meshes} mesh objects ({count} placed), {frames_text} "
          f"(file {first}-{last}), up {up}, {entry['pose']}, boxes at key frames {[r['frame'] for r in reports]} within "
          f"{worst * 100:.4f} % of the model's size {size:.4g}"
          + ("" if not faults else "; FAULTS: " + "; ".join(faults)))
    return not faults


def main():
    manifest = json.load(open(sys.argv[sys.argv.index("--") + 1]))
    ok = all([check(entry) for entry in manifest])
    print("blender: " + ("all agree" if ok else "some disagree"))
    sys.stdout.flush()
    sys.exit(0 if ok else 1)


main()
