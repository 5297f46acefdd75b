// The viewer page's "Save as glTF": the button and the e key download the shown file as a .glb
// made by the same export as 3ds-view --export, compiled to WebAssembly: the same nodes,
// meshes, materials, maps and animation as the desktop program's export of that file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, openPage, repoRoot, buildDesktop } from './support.mjs';

const corpus = process.env.PLAYER_CORPUS || join(repoRoot, '../shared/corpus/3ds');
const scene = 'as_test1.3ds', maps = ['IMAGE1.jpg', 'CWALL02.jpg', 'IMAGE2.jpg'];
const animated = 'bb_mak_running.3DS', animatedMaps = ['Panels.jpg'];
let server, browser, work;

before(async () => {
  server = await serve();
  browser = await launch();
  work = mkdtempSync(join(tmpdir(), 'view-gltf-'));
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A .glb.s JSON chunk.
function glbJson(bytes) {
  const b = Buffer.from(bytes);
  assert.equal(b.toString('latin1', 0, 4), 'glTF');
  assert.equal(b.readUInt32LE(4), 2);
  assert.equal(b.readUInt32LE(8), b.length);
  const length = b.readUInt32LE(12);
  assert.equal(b.toString('latin1', 16, 20), 'JSON');
  return JSON.parse(b.toString('utf8', 20, 20 + length));
}

// What the two exports must share.
function outline(json) {
  return {
    nodes: json.nodes.map((n) => [n.name, n.mesh ?? -1, n.children?.length ?? 0, n.camera ?? -1]),
    meshes: json.meshes.map((m) => [m.name, m.primitives.length]),
    materials: json.materials.map((m) => [m.name, m.alphaMode ?? 'OPAQUE', !!m.pbrMetallicRoughness.baseColorTexture]),
    images: (json.images ?? []).map((i) => [i.name, i.mimeType]),
    channels: (json.animations ?? []).flatMap((a) => a.channels.map((c) => [c.target.node, c.target.path])),
    accessors: json.accessors.map((a) => [a.count, a.type]),
  };
}

for (const [name, withMaps, how] of [[scene, maps, 'button'], [animated, animatedMaps, 'key']]) {
  test(`the page saves ${name} as the .glb 3ds-view exports (${how})`,
       { skip: !existsSync(join(corpus, name)) && 'no corpus here' }, async () => {
    // The desktop program sees the same files as the page: the scene and the maps given.
    const given = [name, ...withMaps].filter((f) => existsSync(join(corpus, f)));
    const folder = join(work, name + '.in');
    mkdirSync(folder);
    for (const f of given) copyFileSync(join(corpus, f), join(folder, f));
    const desktop = join(work, name + '.glb');
    execFileSync(join(buildDesktop, 'bin/3ds-view'), [join(folder, name), '--export', desktop]);

    const { page, glErrors } = await openPage(browser, server.url + 'view.html');
    await page.waitForFunction(() => window.sceneViewer?.state().ready, null, { timeout: 30000 });
    await page.setInputFiles('#files', given.map((f) => join(folder, f)));
    await page.waitForFunction(() => sceneViewer.state().loaded && sceneViewer.state().frame >= 0, null, { timeout: 30000 });
    const downloaded = page.waitForEvent('download');
    if (how === 'button') await page.click('#save');
    else await page.keyboard.press('e');
    const download = await downloaded;
    assert.equal(download.suggestedFilename(), name.replace(/\.3ds$/i, '.glb'));
    const saved = join(work, 'saved.glb');
    await download.saveAs(saved);
    const ours = glbJson(readFileSync(saved)), theirs = glbJson(readFileSync(desktop));
    assert.deepEqual(outline(ours), outline(theirs));
    assert.ok(ours.meshes.length > 0);
    if (name === animated) assert.ok(ours.animations[0].channels.length > 10, 'the key-frame animation');
    assert.deepEqual(glErrors(), []);
    await page.close();
  });
}
