#!/usr/bin/env bash
# Usage: kubernetes.sh BIN_DIR MANIFEST_DIR
# The Kubernetes manifests in docs/kubernetes, parsed: an Indexed Job whose
# completions, parallelism and command agree on N, that fails whole on a
# failed part and mounts a ReadWriteMany claim, and a sum Job on the same
# claim over the same N. Then each pod's command runs here as the pod would
# run it (its JOB_COMPLETION_INDEX, the volume a folder), and the sum must be
# the whole run's. No cluster is started. Exit 77 (skipped) where Python's
# yaml module (Debian's python3-yaml) is missing.
set -u
bin=$(cd "$1" && pwd)
manifests=$2
source "$(dirname "$0")/support/expect.sh"
py=/usr/bin/python3
[ -x "$py" ] && "$py" -c 'import yaml' 2> /dev/null ||
  { echo "skipped: Python's yaml module (Debian's python3-yaml) is not installed"; exit 77; }

# Prints N, then each pod's shell command, one a line (the sum's last), or
# the first field that is wrong.
"$py" - "$manifests/parts.yaml" "$manifests/sum.yaml" > "$tmp/commands" 2> "$tmp/err" <<'PY' || fail "$(cat "$tmp/err")"
import sys, yaml
parts = list(yaml.safe_load_all(open(sys.argv[1])))
(total,) = [d for d in yaml.safe_load_all(open(sys.argv[2]))]
claims = {d["metadata"]["name"]: d for d in parts if d["kind"] == "PersistentVolumeClaim"}
(job,) = [d for d in parts if d["kind"] == "Job"]
def check(ok, what):
    if not ok:
        sys.exit("manifest: " + what)
def pod(j, name):
    spec = j["spec"]["template"]["spec"]
    check(spec["restartPolicy"] == "Never", name + ": restartPolicy is not Never")
    check(j["spec"]["backoffLimit"] == 0, name + ": a failed pod does not fail the Job (backoffLimit)")
    (c,) = spec["containers"]
    (mount,) = c["volumeMounts"]
    (volume,) = [v for v in spec["volumes"] if v["name"] == mount["name"]]
    claim = volume["persistentVolumeClaim"]["claimName"]
    check(claim in claims, name + ": mounts a claim the manifest does not make: " + claim)
    check("ReadWriteMany" in claims[claim]["spec"]["accessModes"], claim + " is not ReadWriteMany")
    check(mount["mountPath"] == "/data", name + ": the volume is not at /data")
    check(c["command"][:2] == ["sh", "-c"], name + ": not a shell command")
    return c
spec = job["spec"]
n = spec["completions"]
check(job["apiVersion"] == "batch/v1" and spec["completionMode"] == "Indexed", "the parts' Job is not Indexed")
check(spec["parallelism"] == n, "parallelism is not completions")
c = pod(job, "parts")
limits, requests = c["resources"]["limits"], c["resources"]["requests"]
check(float(requests["cpu"]) <= float(limits["cpu"]), "a part requests more CPUs than its limit")
command = c["command"][2]
check("JOB_COMPLETION_INDEX" in command and f"--part=$k/{n} " in command, f"the command is not part K of {n}: {command}")
s = pod(total, "sum")["command"][2]
check(f"--sum $(seq -f /data/part.%g {n})" in s, f"the sum is not of {n} parts: {s}")
print(n)
print(command.replace("\n", " "))
print(s)
PY

# Each pod, run here: the volume is a folder, quadcount the one just built.
if [ -s "$tmp/commands" ]; then
  n=$(sed -n 1p "$tmp/commands")
  mkdir "$tmp/data"
  awk 'BEGIN { srand(11); print 0, 2500, 2500, 2500, 2500
    for (i = 0; i < 10000; i++) print int(rand() * 2e9) - 1e9
    for (r = 0; r < 20; r++) { print 500, 5, 5, 5, 5; for (i = 0; i < 20; i++) print int(rand() * 400) } }' > "$tmp/data/records"
  "$bin/quadcount" < "$tmp/data/records" > "$tmp/whole"
  part=$(sed -n 2p "$tmp/commands" | sed "s|/data|$tmp/data|g")
  sum=$(sed -n 3p "$tmp/commands" | sed "s|/data|$tmp/data|g")
  for ((i = 0; i < n; i++)); do
    PATH=$bin:$PATH JOB_COMPLETION_INDEX=$i sh -c "$part" || fail "the pod of index $i failed"
  done
  PATH=$bin:$PATH sh -c "$sum" || fail "the sum's pod failed"
  cmp -s "$tmp/data/counts" "$tmp/whole" || fail "the pods' sum is not the whole run's"
fi

[ $failures -eq 0 ] && echo "kubernetes: the manifests agree on $n parts, and their commands sum to the whole run"
[ $failures -eq 0 ]
