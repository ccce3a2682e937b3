#!/usr/bin/env node
// Fetches the pinned npm packages that Lorebook's icons and pages are made from, and writes the
// files the build embeds:
//
//   src/kit/icons/MaterialIcons.json    category -> icon -> style -> "24px" -> SVG text
//   src/kit/icons/FontAwesome.json      family -> name -> SVG text (licence comment kept)
//   src/resources/web/bootstrap.min.css Bootstrap's distributed stylesheet, byte for byte
//   src/resources/web/mark.js           mark.js's browser build, byte for byte
//   and each package's licence beside what came from it.
//
// Run it only to move to other package versions; the build itself never touches the network.
// Downloads land in a temporary folder that is removed afterwards. Every tarball is checked
// against the integrity pinned below before anything is read from it, so a changed package
// fails loudly instead of slipping into the program.
//
// Usage: node tools/assets/fetch-assets.mjs [repository root]

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const packages = {
    material: {
        pinnedVersion: "@material-icons/svg@1.0.33",
        integrity:
            "sha512-sYXcybBWH3rNijK1D6Dv1Se/aZ7OAC2cCNkn4HiZOXQwkswtRVoDqHPw+GfsBoIC70UintfPXUsmiuaxMicWtw==",
    },
    fontAwesome: {
        pinnedVersion: "@fortawesome/fontawesome-free@6.5.2",
        integrity:
            "sha512-hRILoInAx8GNT5IMkrtIt9blOdrqHOnPBH+k70aWUAqPZPgopb9G5EQJFpaBx/S8zp2fC+mPW349Bziuk1o28Q==",
    },
    bootstrap: {
        pinnedVersion: "bootstrap@5.3.3",
        integrity:
            "sha512-8HLCdWgyoMguSO9o+aH+iuZ+aht+mzW0u3HIMzVu7Srrpv7EBBxTnrFlSCskwdY1+EOFQSm7uMJhNQHkdPcmjg==",
    },
    // 9.0.0 was never published to npm; 8.11.1 is the newest release there, with the same
    // `new Mark(context).mark(keywords, options)` interface.
    markjs: {
        pinnedVersion: "mark.js@8.11.1",
        integrity:
            "sha512-1I+1qpDt4idfgLQG+BNWmrqku+7/2bi5nLf4YwF8y8zXvmfiTBY3PV3ZibfrjBueCByROpuBjLLFCajqkgYoLQ==",
    },
};

// Level-1 keys of the Material document, in the order of TesselMaterialIcons::IconCategories.
// Icons filed only under other categories of the package ("search", "math", ...) are left out.
const materialCategories = [
    "action", "alert", "av", "communication", "content", "device", "editor", "file", "hardware",
    "home", "image", "maps", "navigation", "notification", "places", "social", "toggle",
];

// The package's file names and the style keys they become, in TesselMaterialIcons::IconTypes
// order (the style fallback walks this order downwards).
const materialStyles = [
    ["baseline.svg", "materialicons"],
    ["outline.svg", "materialiconsoutlined"],
    ["round.svg", "materialiconsround"],
    ["sharp.svg", "materialiconssharp"],
    ["twotone.svg", "materialiconstwotone"],
];

const fontAwesomeFamilies = ["brands", "solid", "regular"];

function fail(message) {
    console.error(`fetch-assets: ${message}`);
    process.exit(1);
}

function fetchPackage(name, { pinnedVersion, integrity }, workFolder) {
    const packFolder = path.join(workFolder, "packs");
    fs.mkdirSync(packFolder, { recursive: true });
    const output = execFileSync("npm", ["pack", "--silent", "--pack-destination", packFolder, pinnedVersion],
                                { encoding: "utf8" });
    const tarball = path.join(packFolder, output.trim().split("\n").pop());
    const [algorithm, expected] = integrity.split(/-(.*)/s);
    const actual = createHash(algorithm).update(fs.readFileSync(tarball)).digest("base64");
    if (actual !== expected)
        fail(`${pinnedVersion}: integrity ${algorithm}-${actual} differs from the pinned one`);
    const folder = path.join(workFolder, name);
    fs.mkdirSync(folder);
    // npm tarballs hold everything under "package/"; strip it. No links are followed or made.
    execFileSync("tar", ["-xzf", tarball, "-C", folder, "--strip-components=1",
                         "--no-same-owner", "--no-same-permissions"]);
    return folder;
}

function readText(file) {
    return fs.readFileSync(file, "utf8");
}

function copyExact(from, to) {
    fs.mkdirSync(path.dirname(to), { recursive: true });
    fs.copyFileSync(from, to);
    if (!fs.readFileSync(from).equals(fs.readFileSync(to)))
        fail(`copy of ${from} is not identical`);
}

function sortedNames(values) {
    // Plain code-unit order, the same on every machine whatever its locale.
    return [...values].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

function buildMaterial(folder) {
    const data = JSON.parse(readText(path.join(folder, "data.json")));
    const document = Object.fromEntries(materialCategories.map((category) => [category, {}]));
    const icons = [...data.icons].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    let count = 0;
    for (const icon of icons) {
        const styles = {};
        for (const [file, style] of materialStyles) {
            const svgFile = path.join(folder, "svg", icon.name, file);
            if (fs.existsSync(svgFile)) styles[style] = { "24px": readText(svgFile) };
        }
        if (Object.keys(styles).length === 0) continue;
        let placed = false;
        for (const category of icon.categories) {
            if (!(category in document)) continue;
            document[category][icon.name] = styles;
            placed = true;
        }
        if (placed) ++count;
    }
    return { document, count };
}

function buildFontAwesome(folder) {
    const document = {};
    const counts = {};
    for (const family of fontAwesomeFamilies) {
        const familyFolder = path.join(folder, "svgs", family);
        const names = sortedNames(fs.readdirSync(familyFolder).filter((f) => f.endsWith(".svg")));
        document[family] = {};
        for (const file of names)
            document[family][file.slice(0, -4)] = readText(path.join(familyFolder, file));
        counts[family] = names.length;
    }
    return { document, counts };
}

function main() {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const root = path.resolve(process.argv[2] ?? path.join(here, "..", ".."));
    if (!fs.existsSync(path.join(root, "src", "kit", "icons")))
        fail(`${root} does not look like the Lorebook repository`);

    const workFolder = fs.mkdtempSync(path.join(os.tmpdir(), "lorebook-assets-"));
    try {
        const folders = {};
        for (const [name, pin] of Object.entries(packages))
            folders[name] = fetchPackage(name, pin, workFolder);

        const iconsFolder = path.join(root, "src", "kit", "icons");
        const webFolder = path.join(root, "src", "resources", "web");

        const material = buildMaterial(folders.material);
        fs.writeFileSync(path.join(iconsFolder, "MaterialIcons.json"),
                         JSON.stringify(material.document));
        copyExact(path.join(folders.material, "LICENSE"),
                  path.join(iconsFolder, "MaterialIcons.LICENSE.txt"));

        const fontAwesome = buildFontAwesome(folders.fontAwesome);
        fs.writeFileSync(path.join(iconsFolder, "FontAwesome.json"),
                         JSON.stringify(fontAwesome.document));
        copyExact(path.join(folders.fontAwesome, "LICENSE.txt"),
                  path.join(iconsFolder, "FontAwesome.LICENSE.txt"));

        copyExact(path.join(folders.bootstrap, "dist", "css", "bootstrap.min.css"),
                  path.join(webFolder, "bootstrap.min.css"));
        copyExact(path.join(folders.bootstrap, "LICENSE"),
                  path.join(webFolder, "bootstrap.LICENSE.txt"));
        copyExact(path.join(folders.markjs, "dist", "mark.js"), path.join(webFolder, "mark.js"));
        copyExact(path.join(folders.markjs, "LICENSE"), path.join(webFolder, "mark.js.LICENSE.txt"));

        console.log(`Material Icons: ${material.count} icons in ${materialCategories.length} categories`);
        console.log("Font Awesome: " +
                    fontAwesomeFamilies.map((f) => `${fontAwesome.counts[f]} ${f}`).join(", "));
        console.log("Bootstrap and mark.js copied unchanged");
    } finally {
        fs.rmSync(workFolder, { recursive: true, force: true });
    }
}

main();
