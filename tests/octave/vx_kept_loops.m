function loops = vx_kept_loops()
  % The calls whose memory is followed, each a struct of a name, a function of no arguments and
  % whether the call fails. The first, a constructor in Octave alone, is the measure of Octave's
  % own calls.
  T2 = KRTdataset_2d();
  T1 = KRTdataset_1d();
  d = libvemoexc('KRTdataset_2d', 'createxyze', T2, 0:3, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2));
  bad = d;
  bad.x = 0:4;
  rows = {
    'KRTdataset_2d constructor alone', @() KRTdataset_2d(), false;
    'KRTdataset_2d check', @() libvemoexc('KRTdataset_2d', 'check', d), false;
    'KRTdataset_2d create', @() libvemoexc('KRTdataset_2d', 'create', T2, d), false;
    'KRTdataset_2d createxyze', ...
      @() libvemoexc('KRTdataset_2d', 'createxyze', T2, 0:3, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2)), false;
    'KRTdataset_1d createxye', @() libvemoexc('KRTdataset_1d', 'createxye', T1, 0:5, 1:5, 0.1 * ones(1, 5)), false;
    'KRTaxis create_code', @() libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$e'), false;
    'KRTdataset_2d check, failing', @() libvemoexc('KRTdataset_2d', 'check', bad), true;
    'KRTdataset_2d create, failing', @() libvemoexc('KRTdataset_2d', 'create', T2, bad), true;
    'KRTdataset_2d createxyze, failing', ...
      @() libvemoexc('KRTdataset_2d', 'createxyze', T2, 0:5, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2)), true;
    'KRTdataset_1d createxye, failing', ...
      @() libvemoexc('KRTdataset_1d', 'createxye', T1, 0:5, 1:4, 0.1 * ones(1, 5)), true;
  };
  loops = cell2struct(rows, {'name', 'call', 'fails'}, 2);
end
