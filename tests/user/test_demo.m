% pixtv_demo end to end: on the test scene, the test volume and the colour
% scene it writes its seven panels and every restoration gains at least the
% stated PSNR over the noisy or damaged data, the coupled channels more than
% the solves per channel; on a user's colour image file it runs the same
% way.
%
%   octave-cli test_demo.m <matlab dir> <module dir> <scratch dir>
1;
args = argv();
[matlab_dir, module_dir, scratch] = args{1:3};
addpath(matlab_dir);
addpath(module_dir);   % ahead of matlab_dir: the modules, not their help files
if exist(scratch, "dir")
  confirm_recursive_rmdir(false);
  rmdir(scratch, "s");
end

% Least PSNR gains in dB; the demo gains about 11 (denoising), 10.9 (fixed
% data) and 10.6 (data in a ball), on the volume 13.8 (denoising) and 9.7
% (inpainting), and on the colour scene 12.3 per channel and 12.9 coupled.
denoise_gain = 9;
inpaint_gain = 7;

r = pixtv_demo([], fullfile(scratch, "scene"));
expected = {"denoise-quadratic.png", "denoise-linear.png", "inpaint-fixed.png", ...
            "inpaint-ball.png", "volume-denoise.png", "volume-inpaint.png", ...
            "colour-denoise.png"};
% The volume's panels: three slices of 64^2 at twice their size; the
% colour panel: three images of 192^2 above three cuts of 48^2 at four
% times their size.
sizes = [repmat({[256, 3 * 256 + 8]}, 1, 4), repmat({[3 * 128 + 8, 3 * 128 + 8]}, 1, 2), ...
         {[2 * 192 + 4, 3 * 192 + 8, 3]}];
assert(numel(r.files) == numel(expected), "%d files", numel(r.files));
for k = 1:numel(expected)
  assert(strcmp(r.files{k}, fullfile(scratch, "scene", expected{k})), "file %s", r.files{k});
  panel = imread(r.files{k});
  assert(isa(panel, "uint8") && isequal(size(panel), sizes{k}), "%s: %s %s", ...
         expected{k}, class(panel), mat2str(size(panel)));
end
for row = r.denoise
  assert(row.psnr_after >= row.psnr_before + denoise_gain, "denoise %s: %.2f -> %.2f dB", ...
         row.name, row.psnr_before, row.psnr_after);
end
for row = [r.inpaint, r.volume(2)]
  assert(row.psnr_after >= row.psnr_before + inpaint_gain, "inpaint %s: %.2f -> %.2f dB", ...
         row.name, row.psnr_before, row.psnr_after);
end
assert(r.volume(1).psnr_after >= r.volume(1).psnr_before + denoise_gain, ...
       "volume denoising: %.2f -> %.2f dB", r.volume(1).psnr_before, r.volume(1).psnr_after);
% The demo's choices of tol end these solves before the cap.
for row = [r.denoise, r.inpaint(1), r.volume]
  assert(row.iterations < r.params.max_iter, "%s ran to the cap", row.name);
end
assert(numel(r.alpha_study) == 5 && numel(r.eps_study) == 12 && numel(r.ball_study) == 5, ...
       "study sizes");
% The rule against pixtv_alpha, with the true sigma and pixtv_sigma's: the
% chosen alpha within 0.1 dB of the rule's restoration or better.
assert(numel(r.choice) == 4 && numel(r.choice_factors) == 4, "choice table");
for k = [2 4]
  assert(r.choice(k).psnr_after >= r.choice(k - 1).psnr_after - 0.1, "%s: %.2f against %.2f dB", ...
         r.choice(k).name, r.choice(k).psnr_after, r.choice(k - 1).psnr_after);
end
% Colour: both gain, the coupled channels more, in the colour differences too.
[per_channel, coupled] = deal(r.colour(1), r.colour(2));
for row = r.colour
  assert(row.psnr_after >= row.psnr_before + denoise_gain, "colour %s: %.2f -> %.2f dB", ...
         row.name, row.psnr_before, row.psnr_after);
  assert(row.iterations < 3 * r.params.max_iter, "colour %s ran to the cap", row.name);
end
assert(coupled.psnr_after > per_channel.psnr_after + 0.3 && ...
       coupled.chroma_after > per_channel.chroma_after + 0.3, ...
       "coupled %.2f dB (chroma %.2f), per channel %.2f dB (chroma %.2f)", ...
       coupled.psnr_after, coupled.chroma_after, per_channel.psnr_after, ...
       per_channel.chroma_after);

% A user's image: colour, 8 bits, not square.
[x, y] = meshgrid(linspace(0, 1, 96), linspace(0, 1, 64));
shape = double((x - 0.4).^2 + (y - 0.5).^2 < 0.09);
image = uint8(255 * cat(3, 0.2 + 0.6 * shape, 0.3 + 0.4 * x, 0.5 + 0.3 * shape .* y));
file = fullfile(scratch, "user.png");
imwrite(image, file);
r = pixtv_demo(file, fullfile(scratch, "user"));
assert(isequal(size(imread(r.files{1})), [64, 3 * 96 + 8]), "panel of the user image");
assert(isequal(size(imread(r.files{end})), [2 * 64 + 4, 3 * 96 + 8, 3]), ...
       "colour panel of the user image");
for row = [num2cell([r.denoise, r.inpaint]), num2cell(r.colour)]
  assert(row{1}.psnr_after > row{1}.psnr_before, "user image, %s: %.2f -> %.2f dB", ...
         row{1}.name, row{1}.psnr_before, row{1}.psnr_after);
end
printf("pixtv_demo: all checks passed\n");
